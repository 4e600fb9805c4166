/*
 * Checks line prefixes and rate limiting with sinks that collect lines in a vector, and a clock
 * the test moves by hand.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessik::base {

TEST(Logger, NamesTheProgramAndTheLevelExceptOnFatalLines) {
    std::vector<std::string> written;
    Logger log([&](const std::string& line) { written.push_back(line); });
    log.write(LogLevel::Error, "cannot save");
    log.write(LogLevel::Warning, "odd");
    log.write(LogLevel::Fatal, "error while building Tessik: broken");
    EXPECT_EQ(written, (std::vector<std::string>{"Tessik: error: cannot save", "Tessik: warning: odd",
                                                 "error while building Tessik: broken"}));
}

TEST(RateLimitedLog, ABurstThenOneLinePerIntervalSayingHowManyWereLeftOut) {
    auto now = std::chrono::steady_clock::time_point{};
    std::vector<std::string> written;
    // The clock reads now by reference, so adding to now moves the log's time without waiting.
    RateLimitedLog log([&](const std::string& line) { written.push_back(line); }, [&] { return now; });
    for (int i = 0; i < 20; ++i) log.write("line " + std::to_string(i));
    ASSERT_EQ(written.size(), RateLimitedLog::burst);
    EXPECT_EQ(written.back(), "line 4");
    // A gap of exactly one interval is enough, as only shorter ones drop a line.
    now += RateLimitedLog::interval;
    log.write("line 20");
    log.write("line 21");
    EXPECT_EQ(written.size(), RateLimitedLog::burst + 1);
    EXPECT_EQ(written.back(), "line 20 (15 more left out)");
    now += RateLimitedLog::interval;
    log.write("line 22");
    EXPECT_EQ(written.back(), "line 22 (1 more left out)");
}

}  // namespace tessik::base
