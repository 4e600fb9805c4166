/*
 * Feeds the plugin window events, close requests and exit events and checks the records in memory
 * or in the written file. Size and position reach a record by two paths: a resize or move event
 * brings its own values, while a close request or an exit queries the window anew. Tests therefore
 * call emit for the first path and set window.state for the second. The previous position changes
 * only along the first path, and of the close request and the exit only the latter writes the
 * file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/plugin_context.h"
#include "services/window_state/tests/intercepting_window.h"
#include "services/window_state/tests/window_state_fixture.h"

namespace tessik::services::window_state {

using testing_support::InterceptingWindow;
using testing_support::moved;
using testing_support::resized;
using testing_support::WindowStateFixture;

namespace {

// What a fresh 1280 x 860 window at the origin is captured as.
WindowStateRecord captured() {
    // Only the size differs from a default record, so the tests that compare whole records also
    // rely on the defaults matching a fresh fake window.
    WindowStateRecord record;
    record.width = 1280;
    record.height = 860;
    return record;
}

}  // namespace

class Events : public WindowStateFixture {};

TEST_F(Events, ResizesAndMovesReachTheCache) {
    start();
    auto& window = open();
    window.emit(resized(1000, 700));
    // Two moves are needed to see the history: the first goes from (0, 0) to (50, 60), the second
    // to (70, 80), which leaves (50, 60) as the previous position and drops the origin.
    window.emit(moved(50, 60));
    window.emit(moved(70, 80));
    auto record = captured();
    record.width = 1000;
    record.height = 700;
    record.x = 70;
    record.y = 80;
    record.prev_x = 50;
    record.prev_y = 60;
    EXPECT_EQ(cache().at("main"), record);
}

// Whether a resize is remembered depends on what the window reports.
struct ResizeCase {
    const char* name;
    // Runs after the window has been opened and recorded, but before the resize is emitted.
    std::function<void(shell::fake::FakeWindow&)> prepare;
    // True if the event's 900 x 650 replaces the recorded 1280 x 860.
    bool recorded;
};

void PrintTo(const ResizeCase& resize_case, std::ostream* out) { *out << resize_case.name; }

class ResizeEvents : public Events, public testing::WithParamInterface<ResizeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeEvents,
    testing::Values(ResizeCase{"normal", [](auto&) {}, true},
                    ResizeCase{"maximised", [](auto& window) { window.state.maximized = true; }, false},
                    ResizeCase{"minimised", [](auto& window) { window.state.minimized = true; }, false},
                    // Only a decorated, resizable window counts as maximised.
                    ResizeCase{"maximised_undecorated",
                               [](auto& window) {
                                   window.state.maximized = true;
                                   window.state.decorated = false;
                               },
                               true},
                    ResizeCase{"maximised_not_resizable",
                               [](auto& window) {
                                   window.state.maximized = true;
                                   window.state.resizable = false;
                               },
                               true},
                    // A query that fails counts as "no".
                    ResizeCase{"maximised_query_fails",
                               [](auto& window) {
                                   window.state.maximized = true;
                                   // The window is maximised, but the failing query hides that, so
                                   // the size is recorded as for a normal window. Without the flag
                                   // set above, this case would be no different from the first
                                   // one.
                                   window.fail_on("is_maximized", "unknown");
                               },
                               true},
                    ResizeCase{"minimised_query_fails",
                               [](auto& window) {
                                   window.state.minimized = true;
                                   window.fail_on("is_minimized", "unknown");
                               },
                               true}),
    [](const auto& info) { return info.param.name; });

TEST_P(ResizeEvents, AreRecordedOnlyForANormalWindow) {
    start();
    auto& window = open();
    GetParam().prepare(window);
    window.emit(resized(900, 650));
    // Confines the simulated failures to the handling of the event above.
    window.clear_failures();
    auto record = cache().at("main");
    EXPECT_EQ(record.width, GetParam().recorded ? 900u : 1280u);
    EXPECT_EQ(record.height, GetParam().recorded ? 650u : 860u);
}

TEST_F(Events, MovesOfAMinimisedWindowAreIgnoredButThoseOfAMaximisedOneKept) {
    start();
    auto& window = open();
    window.state.minimized = true;
    // Recording this would store a place far off the screen as the one to restore.
    window.emit(moved(-32000, -32000));
    EXPECT_EQ(cache().at("main"), captured());

    window.state.minimized = false;
    window.emit(moved(300, 200));
    window.state.maximized = true;
    // Unlike a size, the position of a maximised window is recorded. It pushes (300, 200) into the
    // previous position, which thereby keeps the place from before the maximise.
    window.emit(moved(0, 0));
    auto record = cache().at("main");
    EXPECT_EQ(record.x, 0);
    EXPECT_EQ(record.y, 0);
    EXPECT_EQ(record.prev_x, 300);
    EXPECT_EQ(record.prev_y, 200);
}

// What openbox reports when the user maximises a window at (150, 120) and
// later restores it: the maximise comes in two steps.
TEST_F(Events, AMaximiseKeepsThePositionFromBeforeItThroughAllItsSteps) {
    start();
    auto& window = open();
    window.emit(moved(150, 120));
    window.state.maximized = true;
    // The first step makes (150, 120) the previous position, and the second must leave it there.
    // Shifting on every report would end with (149, 119), a place the window only passed through.
    window.emit(moved(149, 119));
    window.emit(moved(0, 0));
    auto record = cache().at("main");
    EXPECT_EQ((shell::PhysicalPosition{record.x, record.y}), (shell::PhysicalPosition{0, 0}));
    EXPECT_EQ((shell::PhysicalPosition{record.prev_x, record.prev_y}), (shell::PhysicalPosition{150, 120}));

    window.state.maximized = false;
    // Leaving the maximised state counts as an ordinary move, so (0, 0) becomes the previous
    // position. If the repeated report below shifted again, both positions would be (150, 120) and
    // the history would be lost.
    window.emit(moved(150, 120));
    // A report of where the window already is moves nothing.
    window.emit(moved(150, 120));
    record = cache().at("main");
    EXPECT_EQ((shell::PhysicalPosition{record.x, record.y}), (shell::PhysicalPosition{150, 120}));
    EXPECT_EQ((shell::PhysicalPosition{record.prev_x, record.prev_y}), (shell::PhysicalPosition{0, 0}));
}

TEST_F(Events, OtherEventsChangeNothing) {
    start();
    auto& window = open();
    for (auto kind : {shell::WindowEventKind::Focused, shell::WindowEventKind::Blurred,
                      shell::WindowEventKind::ScaleFactorChanged, shell::WindowEventKind::ThemeChanged}) {
        shell::WindowEvent event;
        event.kind = kind;
        // The size and position differ from the record on purpose: a handler that took them
        // without looking at the kind would leave 10 x 10 or (5, 5) in the cache.
        event.size = {10, 10};
        event.position = {5, 5};
        window.emit(event);
    }
    EXPECT_EQ(cache().at("main"), captured());
}

TEST_F(Events, ACloseRequestRefreshesTheRecordWithoutWritingTheFile) {
    start();
    auto& window = open();
    // These changes send no event, so the record can get them only from the queries made during
    // the close request.
    window.state.inner_size = {900, 600};
    window.state.outer_position = {40, 30};
    window.state.visible = false;
    ASSERT_TRUE(window.request_close());
    EXPECT_FALSE(std::filesystem::exists(state_path()));
    auto record = cache().at("main");
    EXPECT_EQ(record.width, 900u);
    EXPECT_EQ(record.x, 40);
    EXPECT_FALSE(record.visible);
    EXPECT_EQ(record.prev_x, 0) << "a refresh leaves the move history alone";
}

TEST_F(Events, MovesAndResizesDuringARestoreDoNotReachTheCache) {
    start();
    auto& other = open("other");

    // A second window, restored while the first one reports changes.
    shell::fake::FakeShell elsewhere;
    shell::WindowConfig config;
    config.label = "main";
    config.inner_size = {1280, 860};
    // No creation hook is set on this second shell, so the plugin does not learn of the window
    // here. It is given the wrapped window by hand below, which puts the callback inside the
    // restore.
    ASSERT_TRUE(elsewhere.create_window(config));
    int reports = 0;
    // Each change the restore makes to this window sets off a move and a resize of the other one,
    // so both arrive while on_window_created is still running.
    InterceptingWindow main(*elsewhere.window("main"), [&](const std::string&) {
        ++reports;
        other.emit(moved(999, 888));
        other.emit(resized(777, 666));
    });
    plugin.on_window_created(main);
    ASSERT_GT(reports, 0) << "the restore changed nothing, so nothing was reported during it";
    EXPECT_EQ(cache().at("other"), captured());

    // The same reports outside a restore are recorded.
    other.emit(moved(999, 888));
    other.emit(resized(777, 666));
    EXPECT_EQ(cache().at("other").x, 999);
    EXPECT_EQ(cache().at("other").width, 777u);
}

class Exit : public WindowStateFixture {};

TEST_F(Exit, WritesTheRefreshedRecordOfEveryOpenWindow) {
    start();
    auto& window = open();
    window.state.inner_size = {1111, 777};
    window.state.outer_position = {-5, 15};
    window.state.fullscreen = true;
    window.state.decorated = false;
    shell::RunEvent requested;
    requested.kind = shell::RunEvent::Kind::ExitRequested;
    plugin.on_run_event(requested);
    EXPECT_FALSE(std::filesystem::exists(state_path())) << "only the exit itself writes";

    exit();
    // The new position comes from the refresh and not from a move event, so the previous position
    // is still (0, 0).
    EXPECT_EQ(saved().at("main"), (WindowStateRecord{1111, 777, -5, 15, 0, 0, false, true, false, true}));
}

TEST_F(Exit, KeepsSizeAndPositionFromBeforeAMinimiseOrMaximise) {
    // Goes over pointers to the two state members: the first pass sets minimized and the second
    // maximized, through the .* access further down.
    for (auto state : {&shell::fake::FakeWindowState::minimized, &shell::fake::FakeWindowState::maximized}) {
        // Removes the file written by the first pass, so that the second pass does not start with
        // its record.
        std::filesystem::remove(state_path());
        // Each pass has its own shell and plugin, so no window or cached record carries over.
        shell::fake::FakeShell own_shell;
        auto own_plugin = make_window_state_plugin(own_shell, shell::Platform::Linux, identifier);
        auto context = bridge::shell_only_context(own_shell);
        ASSERT_TRUE(own_plugin.initialise(context));
        // Must come before create_window, since this hook is what passes the new window to the
        // plugin, which then records it at 1280 x 860.
        own_shell.add_window_created_hook([&](shell::Window& window) { own_plugin.on_window_created(window); });
        shell::WindowConfig config;
        config.label = "main";
        config.inner_size = {1280, 860};
        ASSERT_TRUE(own_shell.create_window(config));
        auto& window = *own_shell.window("main");
        window.state.*state = true;
        // The size and position set here must not be taken over, because the window is minimised
        // or maximised when the exit queries it.
        window.state.inner_size = {160, 40};
        window.state.outer_position = {-32000, -32000};
        shell::RunEvent exit_event;
        exit_event.kind = shell::RunEvent::Kind::Exit;
        own_plugin.on_run_event(exit_event);
        auto record = saved().at("main");
        EXPECT_EQ(record.width, 1280u);
        EXPECT_EQ(record.height, 860u);
        EXPECT_EQ(record.x, 0);
        // The flag itself is refreshed even though size and position are not: false in the first
        // pass, true in the second.
        EXPECT_EQ(record.maximized, window.state.maximized);
    }
}

TEST_F(Exit, AZeroSizeLeavesTheStoredSize) {
    start();
    auto& window = open();
    // One side of zero is enough to reject the pair, so the height of 700 is not taken either,
    // while the position is still refreshed.
    window.state.inner_size = {0, 700};
    window.state.outer_position = {12, 34};
    exit();
    auto record = saved().at("main");
    EXPECT_EQ(record.width, 1280u);
    EXPECT_EQ(record.height, 860u);
    EXPECT_EQ(record.x, 12);
}

TEST_F(Exit, WritesEmptyBracesForAnEmptyCache) {
    start();
    // No window was opened and no state was written beforehand, so there is nothing to save, yet
    // the exit still writes a file.
    exit();
    EXPECT_EQ(read_state_text(), "{}");
}

TEST_F(Exit, KeepsRecordsOfLabelsWithoutAWindow) {
    WindowStateRecord elsewhere{640, 480, 3000, 10, 2900, 10, false, false, true, false};
    // No window called "gone" is opened in this run, so its record has to pass from the old file
    // through the cache into the new one. The member extra has no place in a record and must not
    // keep the file from being read.
    write_state_text(R"({"gone": {"extra": true, "width": 640, "height": 480, "x": 3000, "y": 10, "prev_x": 2900,
                                   "prev_y": 10, "maximized": false, "visible": false, "decorated": true,
                                   "fullscreen": false}})");
    start();
    open();
    exit();
    auto cache = saved();
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.at("gone"), elsewhere);
    EXPECT_EQ(cache.at("main"), captured());
}

}  // namespace tessik::services::window_state
