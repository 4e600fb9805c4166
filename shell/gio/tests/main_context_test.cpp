#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "shell/gio/main_context.h"

namespace tessik::shell::gio {
namespace {

// The test thread plays the main loop: it holds the default context and
// turns it. Another thread's call runs there, and once the loop has ended
// a call still waiting fails, as does every later one, without running.
TEST(MainContext, CallsRunOnTheMainLoopAndFailOnceItHasEnded) {
    GMainContext* main = g_main_context_default();
    ASSERT_TRUE(g_main_context_acquire(main));

    auto ran_on = std::async(std::launch::async, [] {
        return on_main_context<std::thread::id>([] { return std::this_thread::get_id(); });
    });
    while (ran_on.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        g_main_context_iteration(main, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto where = ran_on.get();
    ASSERT_TRUE(where.has_value()) << where.error().message;
    EXPECT_EQ(*where, std::this_thread::get_id());

    // Queued while the loop no longer turns.
    std::atomic<bool> ran{false};
    auto stranded = std::async(std::launch::async, [&ran] {
        return on_main_context<bool>([&ran] { return ran = true; });
    });
    EXPECT_EQ(stranded.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    end_main_context_calls();
    auto failed = stranded.get();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "the main loop has ended");

    auto later = std::async(std::launch::async, [&ran] {
        return on_main_context<bool>([&ran] { return ran = true; });
    }).get();
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error().message, "the main loop has ended");
    // Whatever is still queued finds its caller gone.
    while (g_main_context_iteration(main, FALSE)) {
    }
    EXPECT_FALSE(ran);
    g_main_context_release(main);
}

}  // namespace
}  // namespace tessik::shell::gio
