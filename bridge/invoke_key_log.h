#pragma once

// The one line the host writes when a page request carries the wrong invoke
// key. The received key is page input: only a short escaped prefix of it is
// shown, so a page can neither forge log lines nor have a key printed, and
// the lines are rate-limited, so it cannot flood the log either.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/log.h"

namespace tessik::bridge {

using base::LogSink;
using base::RateLimitedLog;

// The mismatch line goes out as a program warning.
LogSink warning_sink();

// Well short of a key's 20 characters, so no line can ever hold a key,
// whatever was sent around it.
inline constexpr std::size_t logged_key_length = 8;

// Visible ASCII stays, except '\\' and '"'; every other byte becomes \xNN.
// At most logged_key_length received bytes, then "...".
std::string escape_received_key(std::string_view key);

std::string key_mismatch_line(std::string_view received_key);

// Compares without an early exit, so timing says nothing about the key.
bool keys_match(std::string_view expected, std::string_view received);

}  // namespace tessik::bridge
