#pragma once

// The one place the program's lines to standard error come from. The
// program installs no logger and keeps no log file: it writes its fatal
// start-up messages, and otherwise only what a user or a developer needs to
// know went wrong (a refused page request, a file that could not be saved, a
// failed download).
//
//   base::program_log().write(base::LogLevel::Error, "cannot save the window state: " + why);
//
// Lines a page can cause go through a RateLimitedLog first, so that a page
// cannot flood the log.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tessik::base {

using LogSink = std::function<void(const std::string& line)>;

// Writes the line and a newline to standard error at once.
LogSink standard_error_sink();

enum class LogLevel {
    // A start-up failure: the program's last words, written as they are.
    Fatal,
    Error,
    Warning,
};

class Logger {
public:
    explicit Logger(LogSink sink = standard_error_sink()) : m_sink(std::move(sink)) {}

    // Every line but a fatal one names the program and its level:
    // "Tessik: error: cannot save ...".
    void write(LogLevel level, std::string_view text) const;

    // Sends this logger's lines to sink instead, for tests.
    void redirect(LogSink sink);

private:
    mutable std::mutex m_mutex;
    LogSink m_sink;
};

Logger& program_log();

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

}  // namespace tessik::base
