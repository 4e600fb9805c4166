/*
 * Runs the window module's commands and the window-event forwarding against a fake shell and
 * checks what the page would receive. The command tests go through WindowCall, which builds a
 * request, runs the command where it was declared to run, and lets the test compare the fake
 * window's state and recorded operations. The event tests first check the mapping from shell event
 * to page event alone, then the whole path from an emitted event to the script evaluated in a
 * page.
 */
#include <gtest/gtest.h>

#include "bridge/tests/run_command.h"
#include "bridge/events/window_events.h"
#include "bridge/window/window_module.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

// The shell and plugin members have default initialisers, so both are ready before the constructor
// body creates the "main" window that every test here acts on.
struct WindowCall {
    WindowCall() {
        shell::WindowConfig config;
        config.label = "main";
        EXPECT_TRUE(shell.create_window(config));
    }
    // The request carries no arguments, so target_window falls back to window_label; passing an
    // unknown label is how a test reaches "window not found". A command name the plugin lacks
    // makes at() throw.
    CommandResult run(const std::string& command, const std::string& label = "main") {
        InvokeRequest request;
        request.plugin = "window";
        request.command = command;
        request.window_label = label;
        CommandContext context(request, shell);
        return testing::run_where_declared(plugin.commands.at(command), context, shell);
    }
    shell::fake::FakeWindow& window() { return *shell.window("main"); }

    shell::fake::FakeShell shell;
    Plugin plugin = window_module("linux");
};

}  // namespace

TEST(WindowModule, ToggleMaximizeFlipsTheRequestingWindow) {
    WindowCall call;
    ASSERT_TRUE(call.run("internal_toggle_maximize"));
    EXPECT_TRUE(call.window().state.maximized);
    ASSERT_TRUE(call.run("internal_toggle_maximize"));
    EXPECT_FALSE(call.window().state.maximized);
    // Only the changes appear in the record: the reads of is_resizable and is_maximized that
    // precede each one do not.
    EXPECT_EQ(call.window().operations(), (std::vector<std::string>{"maximize", "unmaximize"}));
}

TEST(WindowModule, ToggleMaximizeLeavesAFixedSizeWindowAlone) {
    WindowCall call;
    call.window().state.resizable = false;
    // The command still succeeds here, as toggle_maximize returns an empty success for a
    // fixed-size window.
    ASSERT_TRUE(call.run("internal_toggle_maximize"));
    EXPECT_TRUE(call.window().operations().empty());
}

TEST(WindowModule, StartDraggingAsksTheWindowAndReportsFailures) {
    WindowCall call;
    ASSERT_TRUE(call.run("start_dragging"));
    EXPECT_EQ(call.window().operations(), std::vector<std::string>{"start_dragging"});
    call.window().fail_on("start_dragging", "no pointer");
    EXPECT_EQ(call.run("start_dragging").error().message, "no pointer");
    // The failure set above still applies, yet the lookup error comes back, because the label is
    // resolved before the operation runs.
    EXPECT_EQ(call.run("start_dragging", "gone").error().message, "window not found");
}

TEST(WindowModule, DragRegionScriptKnowsThePlatform) {
    // The quotes are part of the check: the name must arrive in the script as a string literal,
    // not as bare text.
    EXPECT_NE(window_module("linux").page_script.find("const osName = \"linux\";"), std::string::npos);
    EXPECT_NE(window_module("macos").page_script.find("const osName = \"macos\";"), std::string::npos);
}

TEST(WindowEvents, BecomePageEventsUnderThePrefix) {
    using Kind = shell::WindowEventKind;
    // Fills in the same fields whatever the kind, so each payload below shows which of them
    // page_event_for picks.
    auto event = [](Kind kind) {
        shell::WindowEvent e;
        e.kind = kind;
        e.size = {1600, 900};
        e.position = {-20, 40};
        e.scale_factor = 2.0;
        e.theme = shell::Theme::Dark;
        return e;
    };
    struct Case {
        Kind kind;
        const char* name;
        const char* payload;
    };
    // Payloads are compared as dumped text, so key order and number spelling count: height comes
    // before width, and the scale is 2.0, not 2.
    const Case cases[] = {
        {Kind::Resized, "tessik://resize", R"({"height":900,"width":1600})"},
        {Kind::Moved, "tessik://move", R"({"x":-20,"y":40})"},
        {Kind::CloseRequested, "tessik://close-requested", "null"},
        {Kind::Focused, "tessik://focus", "null"},
        {Kind::Blurred, "tessik://blur", "null"},
        {Kind::ScaleFactorChanged, "tessik://scale-change", R"({"scaleFactor":2.0,"size":{"height":900,"width":1600}})"},
        {Kind::ThemeChanged, "tessik://theme-changed", R"("dark")"},
    };
    for (const auto& c : cases) {
        auto page = page_event_for(event(c.kind));
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(page->name, c.name);
        EXPECT_EQ(page->payload.dump(), c.payload) << c.name;
    }
    // The page that would hear of a new document is the one it replaces; a
    // failed or finished load and an ended web process are the window's own
    // business.
    for (auto kind : {Kind::DocumentCommitted, Kind::LoadFailed, Kind::LoadFinished, Kind::WebProcessTerminated}) {
        EXPECT_FALSE(page_event_for(event(kind)));
    }
    shell::WindowEvent light;
    light.kind = Kind::ThemeChanged;
    light.theme = shell::Theme::Light;
    EXPECT_EQ(page_event_for(light)->payload, "light");
}

TEST(WindowEvents, ReachTheWindowsOwnPage) {
    shell::fake::FakeShell shell;
    auto documents = PageDocuments::attach(shell);
    auto hub = EventHub::create(documents);
    // Forwarding is set up before either window exists, so the test also covers windows created
    // later.
    forward_window_events(shell, hub);
    for (const char* label : {"main", "other"}) {
        shell::WindowConfig config;
        config.label = label;
        ASSERT_TRUE(shell.create_window(config));
    }
    auto main_id = hub->listen(documents->document("main", "m"), "tessik://resize", {TargetKind::WebviewWindow, "main"}, 1);
    auto other_id = hub->listen(documents->document("other", "o"), "tessik://resize", {TargetKind::Window, "other"}, 2);
    ASSERT_TRUE(main_id && other_id);
    // Runs what is already queued, so the count taken next holds only scripts from before the
    // event.
    shell.run_dispatched();
    const std::size_t before = shell.window("other")->evaluated_scripts().size();
    shell::WindowEvent resized;
    resized.kind = shell::WindowEventKind::Resized;
    resized.size = {800, 600};
    shell.window("main")->emit(resized);
    shell.run_dispatched();
    ASSERT_FALSE(shell.window("main")->evaluated_scripts().empty());
    const std::string& script = shell.window("main")->evaluated_scripts().back();
    EXPECT_EQ(script, R"(__tessikDeliver("m", "emit", "tessik://resize", {"height":600,"width":800}, [)" +
                          std::to_string(*main_id) + "])");
    // The other page listens for the same event name, so an unchanged count shows that the resize
    // went by window and not by name alone.
    EXPECT_EQ(shell.window("other")->evaluated_scripts().size(), before);
}

}  // namespace tessik::bridge
