/*
 * Drives start-up from the command line to the exit status on a fake shell, and checks the order
 * of its steps, its fatal texts and its answers to run events. A test gives a FakeShell the
 * program's arguments, prepares hooks that catch fatal stops or wrap the shipped plugins, and
 * calls run_program. Whatever needs a live window goes into while_running, which has to be set
 * before that call; the remaining checks read the shell and the captured objects after it returns.
 * The tests share one scratch HOME for the whole process, so a file written by one is still there
 * for the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/plugins.h"
#include "app/startup.h"
#include "services/process/process_plugin.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::app {

namespace {

// Start-up reads and writes the window-state file: keep it in a scratch home.
class ScratchHome : public ::testing::Environment {
public:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        auto home = std::filesystem::temp_directory_path() / ("tessik-startup-" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        // If set, this variable would take the place of $HOME/.config, where the tests below look
        // for the state and permission files.
        unsetenv("XDG_CONFIG_HOME");
    }
};
// Registration happens during static initialisation, so googletest calls SetUp before the first
// test runs. It also takes ownership of the object, which must not be deleted here.
const auto* const scratch_home = ::testing::AddGlobalTestEnvironment(new ScratchHome);

BuildSettings test_settings() { return {"com.example.tessik", "https://app.example.com/", "challenges.cloudflare.com", "Example"}; }

// Keeps the start-up events in one ordered list and the fatal stops in another. The hooks it hands
// out hold a pointer to it, so it must outlive the run_program call that uses them and must not be
// moved in between.
struct Recorder {
    std::vector<std::string> events;
    std::vector<FatalStop> stops;

    StartupHooks hooks() {
        StartupHooks hooks;
        hooks.fatal = [this](const FatalStop& stop) { stops.push_back(stop); };
        hooks.make_plugins = [this](shell::Shell& shell) {
            PluginRegistry wrapped;
            auto registry = application_plugins(shell, shell::Platform::Linux, test_settings());
            for (auto plugin : registry.plugins()) {
                // The shipped step is copied out before the field is overwritten, so that the
                // wrapper can call it. The wrapper notes the name first, which means that a plugin
                // whose own step fails still appears in the list.
                auto original = plugin.initialise;
                plugin.initialise = [this, name = plugin.name, original](bridge::PluginContext& context) -> Status {
                    events.push_back("init " + name);
                    // Every plugin reaches the events and channels.
                    if (!context.events || !context.channels) events.push_back("no links for " + name);
                    // A plugin may come without an initialise step; the empty Status then counts
                    // as success.
                    return original ? original(context) : Status{};
                };
                wrapped.add(std::move(plugin));
            }
            return wrapped;
        };
        return hooks;
    }
};

}  // namespace

TEST(Startup, PluginsAreInitialisedInOrderBeforeTheSetupStep) {
    shell::fake::FakeShell shell({"tessik"});
    Recorder recorder;
    // Window creation goes into the same list as the plugin events, which is what makes the order
    // between the two visible: "window main" has to come after the last "init" entry.
    shell.add_window_created_hook([&](shell::Window& window) { recorder.events.push_back("window " + window.label()); });
    EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks()), 0);
    EXPECT_TRUE(recorder.stops.empty());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"init deep-link", "init opener", "init notification",
                                                         "init process", "init window-state", "init autostart",
                                                         "window main"}));
    ASSERT_TRUE(shell.installed_menu);
    EXPECT_EQ(shell.installed_menu->menus.front().title, "Tessik");
    ASSERT_NE(shell.window("main"), nullptr);
    EXPECT_TRUE(shell.window("main")->state.visible);
    EXPECT_EQ(shell.window("main")->config().url, "https://app.example.com/");
}

TEST(Startup, ResetPermissionsInTheMenuForgetsTheAnswers) {
    shell::fake::FakeShell shell({"tessik"});
    Recorder recorder;
    std::vector<bool> replies;
    auto file = std::filesystem::path(getenv("HOME")) / ".config" / "com.example.tessik" / "site-permissions.json";
    shell.while_running = [&replies, &file](shell::fake::FakeShell& running) {
        auto* window = running.window("main");
        ASSERT_NE(window, nullptr);
        // Sends one camera request as the page would. The answer lands in replies at once if it is
        // remembered; otherwise a question waits in window->questions and replies does not grow
        // until it is answered.
        auto ask = [&] {
            window->config().on_site_permission(*window, {"https://app.example.com/call", {shell::SitePermission::Camera}},
                                                [&replies](bool granted) { replies.push_back(granted); });
        };
        ask();
        ASSERT_EQ(window->questions.size(), 1u);
        window->questions.front().answer(true);
        // The answered question would otherwise stay in the list and hide whether the next request
        // raised a new one.
        window->questions.clear();
        ask();
        EXPECT_TRUE(window->questions.empty()) << "the answer was remembered";
        EXPECT_TRUE(std::filesystem::exists(file));

        ASSERT_TRUE(running.choose_program_item("Reset permissions"));
        ask();
        EXPECT_EQ(window->questions.size(), 1u) << "asked again after the reset";
        EXPECT_FALSE(std::filesystem::exists(file));
    };
    EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks()), 0);
    // The first entry is the user's answer and the second the remembered one. The request after
    // the reset is left unanswered, so it adds no third entry.
    EXPECT_EQ(replies, (std::vector<bool>{true, true}));
}

TEST(Startup, AtLoginStartCreatesTheWindowHidden) {
    shell::fake::FakeShell shell({"tessik", "--at-login"});
    Recorder recorder;
    run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks());
    ASSERT_NE(shell.window("main"), nullptr);
    // Created hidden; showing it again is the window-state service's call.
    EXPECT_FALSE(shell.window("main")->config().visible);
}

// A launch with --quit passes the request on and starts nothing, whatever
// it finds.
TEST(Startup, AQuitLaunchOnlyAsksTheRunningProgramToQuit) {
    struct Case {
        const char* name;
        // What the fake shell reports when asked to pass the request on: true if a program took
        // it, false if none is running, or an error if it could not find out.
        Expected<bool> running_instance;
        int status;
        std::vector<std::string> stops;
    };
    // Finding nothing to quit is a success, with the same status 0 as a delivered request. Only
    // the failure to ask gives 1, and its fatal text ends with the shell's own error.
    const Case cases[] = {
        {"running", true, 0, {}},
        {"not_running", false, 0, {}},
        {"unreachable", fail("no session bus"), 1, {"cannot ask Tessik to quit: no session bus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The login option is there as well to show that --quit wins over an option that belongs
        // to a normal start.
        shell::fake::FakeShell shell({"tessik", "--at-login", "--quit"});
        shell.running_instance = c.running_instance;
        Recorder recorder;
        EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks()), c.status);
        EXPECT_EQ(shell.quit_requests, 1);
        std::vector<std::string> stops;
        for (const auto& stop : recorder.stops) stops.push_back(stop.message);
        EXPECT_EQ(stops, c.stops);
        EXPECT_TRUE(recorder.events.empty()) << "no plugin was initialised";
        EXPECT_FALSE(shell.installed_menu);
        EXPECT_EQ(shell.window("main"), nullptr);
    }
}

TEST(Startup, OnlyTheWholeQuitOptionCounts) {
    // A value after the option, other letter case, a single dash and no dash are each ignored, so
    // the program starts normally and creates its window.
    for (const char* argument : {"--quit=now", "--QUIT", "-quit", "quit"}) {
        SCOPED_TRACE(argument);
        shell::fake::FakeShell shell({"tessik", argument});
        Recorder recorder;
        EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks()), 0);
        EXPECT_EQ(shell.quit_requests, 0);
        EXPECT_NE(shell.window("main"), nullptr);
    }
}

TEST(Startup, FatalStopsCarryTheirTexts) {
    {
        shell::fake::FakeShell shell;
        // The shell's error text is appended to the prefix for the setup step, so the cause
        // reaches the user unchanged.
        shell.fail_window_creation("the web view cannot be created");
        Recorder recorder;
        run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks());
        ASSERT_EQ(recorder.stops.size(), 1u);
        EXPECT_EQ(recorder.stops[0].message, "Failed to setup app: the web view cannot be created");
    }
    {
        shell::fake::FakeShell shell;
        // A menu failure stops the program earlier than a window failure: the window has not been
        // created and the loop is not entered, which the last two checks of this block confirm.
        shell.fail_menu("no menu bar");
        Recorder recorder;
        EXPECT_NE(run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks()), 0);
        ASSERT_EQ(recorder.stops.size(), 1u);
        EXPECT_EQ(recorder.stops[0].message, "error while building Tessik: no menu bar");
        EXPECT_EQ(shell.window("main"), nullptr);
        EXPECT_FALSE(shell.running);
    }
    {
        shell::fake::FakeShell shell;
        Recorder recorder;
        auto broken = test_settings();
        // Only the scheme differs from the working settings: http in place of https is enough for
        // the configuration to be refused. The status 101 travels in the stop and is also what
        // run_program returns.
        broken.start_url = "http://app.example.com/";
        EXPECT_EQ(run_program(shell, shell::Platform::Linux, broken, {}, recorder.hooks()), 101);
        ASSERT_EQ(recorder.stops.size(), 1u);
        EXPECT_EQ(recorder.stops[0].exit_status, 101);
        EXPECT_NE(recorder.stops[0].message.find("built-in configuration"), std::string::npos);
        EXPECT_FALSE(shell.running);
    }
}

TEST(Startup, ExitReachesEveryPluginAndIsNeverRefused) {
    shell::fake::FakeShell shell;
    std::vector<std::string> seen;
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop&) { FAIL() << "no fatal stop expected"; };
    hooks.make_plugins = [&](shell::Shell& s) {
        PluginRegistry registry;
        auto shipped = application_plugins(s, shell::Platform::Linux, test_settings());
        for (auto plugin : shipped.plugins()) {
            // This replaces the plugin's own event handler rather than wrapping it, so the shipped
            // handlers see no events in this test. The name is captured by value because the
            // loop's plugin is moved away below.
            plugin.on_run_event = [&seen, name = plugin.name](const shell::RunEvent& event) {
                if (event.kind == shell::RunEvent::Kind::Exit) seen.push_back(name);
            };
            registry.add(std::move(plugin));
        }
        return registry;
    };
    // The code 3 must come back as the result of run_program; no plugin can change or stop it.
    shell.while_running = [](shell::fake::FakeShell& running) { running.request_exit(3); };
    EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), {}, hooks), 3);
    // Exact equality also proves that each plugin hears of the exit once, in the order of
    // registration.
    EXPECT_EQ(seen, (std::vector<std::string>{"deep-link", "opener", "notification", "process", "window-state",
                                              "autostart"}));
}

TEST(Startup, ReactivationBringsTheHiddenWindowBack) {
    shell::fake::FakeShell shell({"tessik", "--at-login"});
    Recorder recorder;
    shell.while_running = [](shell::fake::FakeShell& running) {
        auto* window = running.window("main");
        ASSERT_NE(window, nullptr);
        // Each flag is set to the opposite of what is expected at the end, so the checks can pass
        // only if the event changed it.
        window->state.minimized = true;
        window->state.visible = false;
        window->state.focused = false;
        shell::RunEvent reactivated;
        reactivated.kind = shell::RunEvent::Kind::Reactivated;
        running.send(reactivated);
    };
    run_program(shell, shell::Platform::Linux, test_settings(), {}, recorder.hooks());
    auto* window = shell.window("main");
    EXPECT_TRUE(window->state.visible);
    EXPECT_FALSE(window->state.minimized);
    EXPECT_TRUE(window->state.focused);
}

TEST(Startup, TheStatusItemComesWithTheWindowAndItsMenuShowsAndQuits) {
    shell::fake::FakeShell shell({"tessik"});
    Recorder recorder;
    DesktopServices desktop;
    auto item = std::make_shared<shell::fake::FakeStatusItem>();
    // The test keeps its own reference, because desktop is moved into run_program while the item's
    // recorded state is still needed.
    desktop.status_item = item;
    // A single pixel: width 1, height 1 and four RGBA bytes, enough to recognise the icon when it
    // arrives at the item.
    desktop.icon = {1, 1, {1, 2, 3, 4}};
    shell.while_running = [&item](shell::fake::FakeShell& running) {
        ASSERT_TRUE(item->started);
        EXPECT_EQ(item->started->id, "com.example.tessik");
        EXPECT_EQ(item->started->icon.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
        ASSERT_EQ(item->started->menu.size(), 2u);
        auto* window = running.window("main");
        ASSERT_NE(window, nullptr);
        window->state.visible = false;
        window->state.focused = false;
        // The first entry must show and focus a window that was hidden and unfocused just before.
        // The second is chosen last because it quits the program.
        item->started->menu[0].on_choose({});
        EXPECT_TRUE(window->state.visible);
        EXPECT_TRUE(window->state.focused);
        item->started->menu[1].on_choose({});
    };
    EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), std::move(desktop), recorder.hooks()), 0);
    EXPECT_EQ(shell.exit_code, 0);
}

// A URL handed over by a later launch reaches the deep-link service first,
// while the window is still hidden, and then brings the window back; the
// URLs of the program's own start bring nothing back.
TEST(Startup, AUrlOpenedWhileRunningReachesThePageAndThenBringsTheWindowBack) {
    using Operations = std::vector<std::string>;
    // One entry for each delivery of URLs to the deep-link plugin, with the window's visibility at
    // that moment.
    struct Seen {
        std::vector<std::string> urls;
        bool window_visible = false;
    };
    shell::fake::FakeShell shell({"tessik", "--at-login", "app.tessik://start"});
    std::vector<Seen> seen;
    Operations after_start;
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop& stop) { FAIL() << stop.message; };
    hooks.make_plugins = [&](shell::Shell& s) {
        PluginRegistry registry;
        auto shipped = application_plugins(s, shell::Platform::Linux, test_settings());
        for (auto plugin : shipped.plugins()) {
            if (plugin.name == "deep-link") {
                // The capture copies the shipped handler before the assignment replaces it. The
                // shell is captured as a pointer value, since the parameter s no longer exists
                // when an event arrives.
                plugin.on_run_event = [&seen, running_shell = &s, original = plugin.on_run_event](
                                          const shell::RunEvent& event) {
                    if (event.kind == shell::RunEvent::Kind::UrlsOpened) {
                        auto* window = running_shell->window("main");
                        // A missing window, or one whose visibility cannot be read, is recorded as
                        // not visible.
                        seen.push_back({event.urls, window && window->is_visible().value_or(false)});
                    }
                    // The note is taken before the shipped handler runs, so it shows the state in
                    // which the URLs arrived and not one that the handler brought about.
                    original(event);
                };
            }
            registry.add(std::move(plugin));
        }
        return registry;
    };
    shell.while_running = [&](shell::fake::FakeShell& running) {
        auto* window = running.window("main");
        ASSERT_NE(window, nullptr);
        // The operations of the start itself are saved here and cleared below, so that the final
        // list holds only what the later URL caused.
        after_start = window->operations();
        window->state.minimized = true;
        window->state.visible = false;
        window->state.focused = false;
        window->clear_operations();
        shell::RunEvent opened;
        opened.kind = shell::RunEvent::Kind::UrlsOpened;
        opened.urls = {"app.tessik://signed-in?code=1"};
        // Marks the URL as handed over by a later launch; without this mark it would look like one
        // from the program's own start.
        opened.while_running = true;
        running.send(opened);
    };
    run_program(shell, shell::Platform::Linux, test_settings(), {}, hooks);

    // The first delivery comes from the command-line argument, the second from the event sent
    // inside the loop.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].urls, std::vector<std::string>{"app.tessik://start"});
    EXPECT_EQ(std::count(after_start.begin(), after_start.end(), "unminimize"), 0)
        << "the start by URL brings nothing back";
    EXPECT_EQ(seen[1].urls, std::vector<std::string>{"app.tessik://signed-in?code=1"});
    EXPECT_FALSE(seen[1].window_visible) << "the page has the URLs before the window comes back";
    auto* window = shell.window("main");
    EXPECT_EQ(window->operations(), (Operations{"unminimize", "show", "set_focus"}));
    EXPECT_TRUE(window->state.visible);
    EXPECT_FALSE(window->state.minimized);
    EXPECT_TRUE(window->state.focused);
}

// Starts nothing; notes whether the window-state file was on disk by then.
class StateCheckingRelauncher final : public shell::Relauncher {
public:
    // Takes its notes at the moment of the call, since a look at the disk after run_program could
    // not tell whether the state file was written before or after the restart.
    Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) override {
        started.push_back(arguments);
        state_saved_before = std::filesystem::exists(std::filesystem::path(std::getenv("HOME")) / ".config" /
                                                     "com.example.tessik" / ".window-state.json");
        program = executable;
        return {};
    }
    Expected<int> run(const std::filesystem::path&, const std::vector<std::string>&) override { return 1; }

    std::vector<std::vector<std::string>> started;
    std::filesystem::path program;
    bool state_saved_before = false;
};

TEST(Startup, ARestartStartsTheProgramAgainOnlyAfterTheLoopAndTheStateFile) {
    // An earlier test in the same process may have left this file in the shared HOME; the check
    // for a saved state would then pass whatever the order.
    std::filesystem::remove(std::filesystem::path(std::getenv("HOME")) / ".config" / "com.example.tessik" /
                            ".window-state.json");
    shell::fake::FakeShell shell({"tessik", "--at-login", "app.tessik://item/1"});
    auto relauncher = std::make_shared<StateCheckingRelauncher>();
    DesktopServices desktop;
    desktop.access.relauncher = relauncher;
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop& stop) { FAIL() << stop.message; };
    // Filled in by make_plugins, which runs before the loop, and called from while_running inside
    // it.
    bridge::Command restart_command;
    shell.while_running = [&](shell::fake::FakeShell& running) {
        bridge::InvokeRequest request;
        request.plugin = "process";
        request.command = "restart";
        bridge::CommandContext context(request, running);
        // The shipped process plugin's command, as the page reaches it.
        ASSERT_TRUE(restart_command.handler);
        auto result = restart_command(context);
        ASSERT_TRUE(result) << result.error().message;
        // The command has already reported success, yet nothing is started: it only asks for the
        // restart, which is carried out once the loop has ended.
        EXPECT_TRUE(relauncher->started.empty());
    };
    hooks.make_plugins = [&](shell::Shell& s) {
        auto registry = application_plugins(s, shell::Platform::Linux, test_settings());
        // As shipped, but on a clock that has left the start-up interval
        // behind by the time the page asks.
        auto asked = std::make_shared<bool>(false);
        // The plugin has the same name as the shipped one, so it takes that one's place in the
        // registry and the order of the plugins stays as it was.
        registry.add(services::make_process_plugin(
            {services::relaunch_profile(shell::Platform::Linux), nullptr, [asked] {
                 // The first reading gives start and every later one start plus
                 // restart_refused_after_start. The time between them is therefore exactly the
                 // refused interval, and a restart at that boundary must already be accepted.
                 const auto start = std::chrono::steady_clock::time_point{};
                 return std::exchange(*asked, true) ? start + services::restart_refused_after_start : start;
             }}));
        // Has to follow the replacement above, or it would pick up the command that runs on the
        // real clock.
        for (const auto& plugin : registry.plugins()) {
            if (plugin.name == "process") restart_command = plugin.commands.at("restart");
        }
        return registry;
    };
    // The restart's own exit code never becomes the process status.
    EXPECT_EQ(run_program(shell, shell::Platform::Linux, test_settings(), std::move(desktop), hooks), 0);
    EXPECT_EQ(shell.exit_code, 2147483647);
    // Of the two arguments only --at-login is passed on; the URL is dropped, so the new start does
    // not open the same link again.
    EXPECT_EQ(relauncher->started, std::vector<std::vector<std::string>>{{"--at-login"}});
    // The program started again is the running executable itself, with symbolic links resolved.
    EXPECT_EQ(relauncher->program, std::filesystem::canonical("/proc/self/exe"));
    EXPECT_TRUE(relauncher->state_saved_before);
}

// Keeping the place matters because the registry's order is the order of initialisation. Here "b"
// stays at index 1 between "a" and "c", with three names in all, and only its content changes.
TEST(PluginRegistry, ASecondPluginOfTheSameNameReplacesTheFirstInPlace) {
    PluginRegistry registry;
    for (const char* name : {"a", "b", "c"}) registry.add(bridge::Plugin{name, {}, {}, {}, {}, {}, {}});
    registry.add(bridge::Plugin{"b", {}, "replaced", {}, {}, {}, {}});
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(registry.plugins()[1].page_script, "replaced");
}

}  // namespace tessik::app
