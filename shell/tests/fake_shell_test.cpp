#include "shell/fake/fake_shell.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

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

namespace {

FakeWindow& open_main(FakeShell& shell) {
    WindowConfig config;
    config.label = "main";
    EXPECT_TRUE(shell.create_window(config));
    return *shell.window("main");
}

}  // namespace

// The real window system allows window calls on the main thread only; a
// call from elsewhere must fail the test, not pass until the program runs.
TEST(FakeShell, AWindowCallOffTheMainThreadFailsTheTest) {
    FakeShell shell;
    FakeWindow& window = open_main(shell);
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { (void)window.show(); }).join(),
                                           "window \"main\": show was called off the main thread");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { (void)window.inner_size(); }).join(),
                                           "inner_size was called off the main thread");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([&] { window.evaluate_script("1", ScriptWorld::Page); }).join(),
        "evaluate_script was called off the main thread");
    // Positive control: the same calls on the main thread pass.
    EXPECT_TRUE(window.show());
    EXPECT_TRUE(window.inner_size());
    window.evaluate_script("1", ScriptWorld::Page);
}

TEST(FakeShell, WorkerTasksRunOnAThreadOfTheirOwnAndReachTheMainThreadThroughIt) {
    FakeShell shell;
    FakeWindow& window = open_main(shell);
    EXPECT_TRUE(shell.is_main_thread());
    std::thread::id task_thread;
    bool task_on_main = true;
    bool hop_on_main = false;
    shell.executor().spawn([&] {
        task_thread = std::this_thread::get_id();
        task_on_main = shell.is_main_thread();
        // Waits for the main thread, which run_pending turns meanwhile.
        hop_on_main = shell.run_on_main([&] {
            EXPECT_TRUE(window.show());
            return shell.is_main_thread();
        });
    });
    shell.executor().run_pending();
    EXPECT_NE(task_thread, std::this_thread::get_id());
    EXPECT_FALSE(task_on_main);
    EXPECT_TRUE(hop_on_main);
    EXPECT_EQ(window.operations(), std::vector<std::string>{"show"});
}

// What a command marked to run on a worker does when it forgets the hop.
TEST(FakeShell, AWorkerTaskThatTouchesAWindowFailsTheTest) {
    FakeShell shell;
    FakeWindow& window = open_main(shell);
    shell.executor().spawn([&] { (void)window.set_focus(); });
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(shell.executor().run_pending(),
                                           "set_focus was called off the main thread");
    // Positive control: one that hops to the main thread passes.
    shell.executor().spawn([&] { shell.run_on_main([&] { (void)window.set_focus(); }); });
    shell.executor().run_pending();
}

TEST(FakeShell, AnExceptionOfAWorkerTaskComesOutOfRunPending) {
    FakeShell shell;
    shell.executor().spawn([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(shell.executor().run_pending(), std::runtime_error);
}

}  // namespace tessik::shell::fake
