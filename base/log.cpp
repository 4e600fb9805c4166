/*
 * Formats lines and hands them to a replaceable sink. Logger calls its sink under its lock, while
 * RateLimitedLog decides under its lock and calls its sink after releasing it.
 */
#include "base/log.h"

#include <cstdio>

namespace tessik::base {

LogSink standard_error_sink() {
    return [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
}

void Logger::write(LogLevel level, std::string_view text) const {
    std::string line;
    switch (level) {
        case LogLevel::Fatal: line = text; break;
        case LogLevel::Error: line = "Tessik: error: " + std::string(text); break;
        case LogLevel::Warning: line = "Tessik: warning: " + std::string(text); break;
    }
    // Lines from several threads reach the sink one at a time. The sink must not log to this same
    // logger, as the mutex is not recursive.
    std::lock_guard lock(m_mutex);
    m_sink(line);
}

void Logger::redirect(LogSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

Logger& program_log() {
    // Never destroyed: workers of the thread pools may still log while
    // static destructors run at exit.
    static Logger* log = new Logger;
    return *log;
}

RateLimitedLog::RateLimitedLog(LogSink sink, Clock clock) : m_sink(std::move(sink)), m_clock(std::move(clock)) {}

void RateLimitedLog::write(const std::string& line) {
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        const auto now = m_clock();
        // m_written is not reset, so the burst is granted once. Dropped lines leave m_last alone
        // and so do not prolong the wait.
        if (m_written >= burst && now - m_last < interval) {
            ++m_dropped;
            return;
        }
        ++m_written;
        m_last = now;
        text = line;
        if (m_dropped > 0) text += " (" + std::to_string(m_dropped) + " more left out)";
        m_dropped = 0;
    }
    // Other threads may be in the sink at the same moment, so it must cope with concurrent calls.
    m_sink(text);
}

}  // namespace tessik::base
