#pragma once

// The one line the host writes when a page request carries the wrong invoke
// key. The received key is page input: it is escaped and cut short, so a page
// can neither forge log lines nor flood the log.

#include <functional>
#include <string>
#include <string_view>

namespace tessik::bridge {

using LogSink = std::function<void(const std::string& line)>;

// Writes the line and a newline to standard error.
LogSink standard_error_sink();

inline constexpr std::size_t logged_key_length = 64;

// Visible ASCII stays, except '\\' and '"'; every other byte becomes \xNN.
// At most logged_key_length received bytes, then "...".
std::string escape_received_key(std::string_view key);

// Any copy of own_key inside the received one is left out, so the line
// never holds the process's key whatever the page sent.
std::string key_mismatch_line(std::string_view received_key, std::string_view own_key);

// Compares without an early exit, so timing says nothing about the key.
bool keys_match(std::string_view expected, std::string_view received);

}  // namespace tessik::bridge
