/*
 * Drives the process plugin with a fake shell, relauncher and file system and a clock moved by
 * hand. A typical test initialises the plugin, sends commands while the fake loop runs, then
 * passes the loop's code to on_loop_ended, whose result is the status the program would end with.
 * The fixture records events, exit codes and log lines along the way, and the expectations compare
 * them afterwards.
 */
#include <gtest/gtest.h>

#include <limits>

#include "bridge/tests/run_command.h"
#include "base/log.h"
#include "bridge/plugin_context.h"
#include "services/process/process_control.h"
#include "services/process/process_plugin.h"
#include "services/process/tests/fake_process_files.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::services {
namespace {

using bridge::Json;
using testing_support::FakeProcessFiles;
using Relaunch = shell::fake::FakeRelauncher::Relaunch;
using Args = std::vector<std::string>;

class ProcessPlugin : public testing::Test {
protected:
    void SetUp() override {
        base::program_log().redirect([this](const std::string& line) { log.push_back(line); });
        // The scheme of the URL among the start arguments below, which a restart is expected to
        // leave out.
        shell.accept_url_schemes({"app.tessik"});
    }
    // The redirected sink captures this fixture, so it must be gone before the fixture is.
    void TearDown() override { base::program_log().redirect(base::standard_error_sink()); }

    // Initialises the plugin at the clock's time, then moves the clock past
    // the start-up interval unless asked not to.
    void initialise(std::shared_ptr<shell::Relauncher> relauncher, bool settled = true) {
        // The clock reads the fixture's now at each call, so a test moves time by assigning to it.
        plugin = make_process_plugin({RelaunchProfile::Executable, files, [this] { return now; }});
        auto context = bridge::shell_only_context(shell);
        context.desktop.relauncher = std::move(relauncher);
        ASSERT_TRUE(plugin.initialise(context));
        // Only after initialise, or the start would be dated later too and the interval would not
        // have passed. Exactly the interval is enough.
        if (settled) now += restart_refused_after_start;
    }

    bridge::CommandResult call(const std::string& command, Json body = Json::object()) {
        bridge::InvokeRequest request;
        request.plugin = "process";
        request.command = command;
        request.body = std::move(body);
        bridge::CommandContext context(request, shell);
        // at() throws for a command the plugin lacks, where operator[] would add an empty one.
        return bridge::testing::run_where_declared(plugin.commands.at(command), context, shell);
    }

    static std::string error_of(const bridge::CommandResult& result) {
        // A call that unexpectedly succeeds then shows up as a text that differs, with no error
        // read from a success.
        return result ? "<ok>" : result.error().message;
    }

    // The program's run: the loop with the page's command in it, then the
    // loop's end as the application hands it to the plugins. Records the
    // run events the loop delivered.
    int run(const std::function<void()>& while_running) {
        // Set anew on each run, because it refers to a parameter that is gone once run returns.
        shell.while_running = [&](shell::fake::FakeShell&) { while_running(); };
        const int code = shell.run([&](const shell::RunEvent& event) {
            events.push_back(event.kind);
            if (event.kind == shell::RunEvent::Kind::Exit) {
                exit_codes.push_back(event.exit_code);
                // The number of starts so far, which lets a test tell a start before the exit
                // event from one after it.
                relaunches_at_exit.push_back(relauncher->relaunched.size());
            }
        });
        // The plugin has the last word on the status: after a restart, 2147483647 goes in and 0
        // comes out.
        return plugin.on_loop_ended(code);
    }

    // The first entry is the program name, which is not among the arguments of a restart.
    shell::fake::FakeShell shell{{"tessik", "--at-login", "app.tessik://item/1", "extra"}};
    std::shared_ptr<FakeProcessFiles> files = std::make_shared<FakeProcessFiles>();
    std::shared_ptr<shell::fake::FakeRelauncher> relauncher = std::make_shared<shell::fake::FakeRelauncher>();
    bridge::Plugin plugin;
    std::vector<shell::RunEvent::Kind> events;
    std::vector<int> exit_codes;
    std::vector<std::size_t> relaunches_at_exit;
    std::vector<std::string> log;
    // Stands still unless a test or initialise moves it, so no test has to wait.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

// The code must arrive unchanged both in the exit event and as the final status.
TEST_F(ProcessPlugin, ExitEndsTheLoopWithTheCodeAndStartsNothing) {
    initialise(relauncher);
    const int status = run([&] {
        auto result = call("exit", {{"code", 3}});
        EXPECT_TRUE(result) << error_of(result);
        EXPECT_EQ(std::get<Json>(*result), Json(nullptr));
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(exit_codes, std::vector<int>{3});
    EXPECT_TRUE(relauncher->relaunched.empty());
}

TEST_F(ProcessPlugin, ExitTakesOnlyASigned32BitCode) {
    initialise(relauncher);
    EXPECT_EQ(error_of(call("exit")), "command exit missing required key code");
    // The two whole numbers lie one beyond either end of the range, 2147483647 and -2147483648.
    // The others show that a fraction is not rounded and text is not parsed.
    for (const Json& code : {Json(2147483648LL), Json(-2147483649LL), Json(1.5), Json("3")}) {
        SCOPED_TRACE(code.dump());
        EXPECT_NE(error_of(call("exit", {{"code", code}})).find("invalid args `code` for command `exit`"),
                  std::string::npos);
    }
    // No refused call has asked the shell to end.
    EXPECT_FALSE(shell.exit_code);
}

TEST_F(ProcessPlugin, RestartStartsTheProgramAgainAfterTheLoopHasEnded) {
    initialise(relauncher);
    const int status = run([&] {
        auto result = call("restart");
        EXPECT_TRUE(result) << error_of(result);
        // Nothing starts while the loop still runs.
        EXPECT_TRUE(relauncher->relaunched.empty());
    });
    // The exit event ran first, with the restart's code, and before any start.
    EXPECT_EQ(events, (std::vector<shell::RunEvent::Kind>{shell::RunEvent::Kind::Ready,
                                                           shell::RunEvent::Kind::UrlsOpened,
                                                           shell::RunEvent::Kind::ExitRequested,
                                                           shell::RunEvent::Kind::Exit}));
    // Written out as a number, this pins the value that other tests use as restart_exit_code.
    EXPECT_EQ(exit_codes, std::vector<int>{2147483647});
    // No start had happened at the exit event, yet one is recorded below, so it came from
    // on_loop_ended.
    EXPECT_EQ(relaunches_at_exit, std::vector<std::size_t>{0});
    // The start arguments, without the URL that started this instance.
    EXPECT_EQ(relauncher->relaunched, (std::vector<Relaunch>{{"/opt/tessik/tessik", {"--at-login", "extra"}}}));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ProcessPlugin, ARestartSoonAfterTheStartIsRefusedAndOneAfterTheIntervalGoesAhead) {
    // Kept from before initialise, so the times below count from the start itself.
    const auto started = now;
    initialise(relauncher, false);
    bool still_running = false;
    const int status = run([&] {
        const std::string refusal = "cannot restart: the program started less than " +
                                    std::to_string(restart_refused_after_start.count()) + " seconds ago";
        // Both ends of the refused span: the start itself, and one millisecond short of the
        // interval. At the full interval the restart goes ahead.
        for (auto since_start : {std::chrono::steady_clock::duration::zero(),
                                 std::chrono::steady_clock::duration(restart_refused_after_start) -
                                     std::chrono::milliseconds(1)}) {
            now = started + since_start;
            EXPECT_EQ(error_of(call("restart")), refusal);
        }
        // Read while the loop is still running; the missing exit code shows that the refusals
        // asked for no end.
        still_running = shell.running && !shell.exit_code;
        now = started + restart_refused_after_start;
        auto result = call("restart");
        EXPECT_TRUE(result) << error_of(result);
    });
    EXPECT_TRUE(still_running);
    EXPECT_EQ(exit_codes, std::vector<int>{restart_exit_code});
    // Of three calls only the accepted one led to a start.
    EXPECT_EQ(relauncher->relaunched.size(), 1u);
    EXPECT_EQ(status, 0);
}

TEST_F(ProcessPlugin, ANewProcessThatCannotStartEndsThisOneWithAFailure) {
    initialise(relauncher);
    // The fake still records the attempt, so relaunched has one entry although nothing started.
    relauncher->failure = Error{"Exec format error"};
    const int status = run([&] { ASSERT_TRUE(call("restart")); });
    EXPECT_EQ(relauncher->relaunched.size(), 1u);
    EXPECT_NE(status, 0);
    // The first check alone would also pass if the loop's restart code came through unchanged.
    EXPECT_NE(status, restart_exit_code);
    // An assertion, because the next line reads the first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Exec format error"), std::string::npos) << log[0];
}

TEST_F(ProcessPlugin, WithoutAStartingExecutableRestartIsRefusedAndTheProgramRunsOn) {
    struct Case {
        const char* name;
        std::function<void(FakeProcessFiles&)> arrange;
    };
    // Either arrangement leaves find_starting_executable without a result: no path is reported, or
    // a folder above the executable is a link.
    const Case cases[] = {
        {"unknown", [](auto& fake) { fake.executable.reset(); }},
        {"through a link", [](auto& fake) { fake.links.insert("/opt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before initialise, which hands this pointer to the plugin, and fresh for each case,
        // so one arrangement does not leak into the next.
        files = std::make_shared<FakeProcessFiles>();
        c.arrange(*files);
        initialise(relauncher);
        bool still_running = false;
        const int status = run([&] {
            auto result = call("restart");
            EXPECT_NE(error_of(result).find("cannot restart"), std::string::npos) << error_of(result);
            still_running = shell.running;
            // A later Quit still ends the program the normal way.
            shell.request_exit(0);
        });
        EXPECT_TRUE(still_running);
        // The codes of both cases gather in one vector, so only the last belongs to this case.
        EXPECT_EQ(exit_codes.back(), 0);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(relauncher->relaunched.empty());
    }
}

// The refusal comes from the command itself, before the shell is asked to end, so the program is
// not shut down for a restart that cannot follow.
TEST_F(ProcessPlugin, WithoutAStarterRestartIsRefused) {
    initialise(nullptr);
    EXPECT_NE(error_of(call("restart")).find("cannot restart"), std::string::npos);
    EXPECT_FALSE(shell.exit_code);
}

TEST_F(ProcessPlugin, TheStartingExecutableIsFoundOnceAndKept) {
    ProcessControl control(shell, relauncher, RelaunchProfile::Executable, files);
    EXPECT_EQ(control.starting_executable(), std::filesystem::path("/opt/tessik/tessik"));
    // A new search would now find nothing, since a folder above the executable is a link. The same
    // answer below means the first was kept.
    files->links.insert("/opt");
    EXPECT_EQ(control.starting_executable(), std::filesystem::path("/opt/tessik/tessik"));
}

}  // namespace
}  // namespace tessik::services
