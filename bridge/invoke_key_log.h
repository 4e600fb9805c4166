#pragma once

// The one line the host writes when a page request carries the wrong invoke
// key. The received key is page input: only a short escaped prefix of it is
// shown, so a page can neither forge log lines nor have a key printed, and
// the lines are rate-limited, so it cannot flood the log either.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tessik::bridge {

using LogSink = std::function<void(const std::string& line)>;

// Writes the line and a newline to standard error.
LogSink standard_error_sink();

// Well short of a key's 20 characters, so no line can ever hold a key,
// whatever was sent around it.
inline constexpr std::size_t logged_key_length = 8;

// Visible ASCII stays, except '\\' and '"'; every other byte becomes \xNN.
// At most logged_key_length received bytes, then "...".
std::string escape_received_key(std::string_view key);

std::string key_mismatch_line(std::string_view received_key);

// Lets a burst of lines through, then one per interval that also says how
// many were left out since the last one.
class RateLimitedLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RateLimitedLog(LogSink sink, Clock clock = std::chrono::steady_clock::now);

    void write(const std::string& line);

    static constexpr std::size_t burst = 5;
    static constexpr std::chrono::seconds interval{10};

private:
    LogSink m_sink;
    Clock m_clock;
    std::mutex m_mutex;
    std::size_t m_written = 0;
    std::size_t m_dropped = 0;
    std::chrono::steady_clock::time_point m_last{};
};

// Compares without an early exit, so timing says nothing about the key.
bool keys_match(std::string_view expected, std::string_view received);

}  // namespace tessik::bridge
