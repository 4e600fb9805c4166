#include "main_window/offline/retry_schedule.h"

#include <gtest/gtest.h>

namespace tessik::main_window {
namespace {

using std::chrono::seconds;

TEST(RetryDelay, DoublesFromASecondUpToHalfAMinute) {
    const struct {
        unsigned failures;
        seconds delay;
    } cases[] = {
        {0, seconds(1)},  // not meant to be asked, but no shorter than the first pause
        {1, seconds(1)},
        {2, seconds(2)},
        {3, seconds(4)},
        {5, seconds(16)},
        {6, seconds(30)},  // 32 s, capped
        {7, seconds(30)},
        {4000000000u, seconds(30)},  // a very long outage neither overflows nor waits longer
    };
    for (const auto& c : cases) EXPECT_EQ(retry_delay(c.failures), c.delay) << c.failures;
}

}  // namespace
}  // namespace tessik::main_window
