#include "shell/fake/fake_shell.h"

#include <gtest/gtest.h>

namespace tessik::shell::fake {

TEST(FakeShell, DispatchOnlyQueuesAndTheMainThreadRunsItInOrder) {
    FakeShell shell;
    std::vector<std::string> ran;
    shell.dispatch([&] {
        ran.push_back("first");
        // Queued behind what is already waiting, not run in the middle.
        shell.dispatch([&] { ran.push_back("from first"); });
    });
    shell.dispatch([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(shell.dispatched(), 2u);
    shell.run_dispatched();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "from first"}));
}

TEST(FakeShell, RunningTheExecutorAlsoTurnsTheMainThread) {
    FakeShell shell;
    std::vector<std::string> ran;
    shell.executor().spawn([&] {
        ran.push_back("task");
        shell.dispatch([&] {
            ran.push_back("on main");
            shell.executor().spawn([&] { ran.push_back("follow-up task"); });
        });
    });
    shell.executor().run_pending();
    EXPECT_EQ(ran, (std::vector<std::string>{"task", "on main", "follow-up task"}));
    EXPECT_EQ(shell.dispatched(), 0u);
}

}  // namespace tessik::shell::fake
