/*
 * Checks the answers of the built-in modules as a page would see them, and the monitor geometry
 * beneath some of them. Most tests set up a fake window or shell through ModuleCall, then compare
 * value() with the expected JSON or error() with the exact message. One test ties the shipped
 * permission grant to the modules, so that a granted command without a handler is noticed.
 * MonitorLookup calls the geometry functions directly, with small squares whose overlaps can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <set>

#include "bridge/window/monitor_lookup.h"
#include "module_call.h"
#include "permissions/permission_grant.h"

namespace tessik::bridge {

namespace {

using testing::ModuleCall;

// Every command the shipped grant lets the page call, for the modules
// built here.
std::vector<std::pair<std::string, std::string>> granted(const std::set<std::string>& plugins) {
    auto grant = permissions::PermissionGrant::shipped({"https://app.example/"});
    EXPECT_TRUE(grant);
    std::vector<std::pair<std::string, std::string>> commands;
    for (const auto& name : grant->allowed_commands()) {
        // A name is cut into seven leading characters, the plugin, a bar and the command. The cut
        // relies on the bar: without one, bar + 1 wraps to 0 and the whole name would count as the
        // command.
        const auto bar = name.find('|');
        std::string plugin = name.substr(7, bar - 7);
        if (plugins.contains(plugin)) commands.emplace_back(plugin, name.substr(bar + 1));
    }
    return commands;
}

// The work area leaves out a strip 30 pixels high at the top: a height of 1440 at y 0 gives a work
// area from y 30 with height 1410. The height is unsigned, so it must be at least 30 or the
// subtraction wraps.
shell::Monitor monitor(const char* name, int x, int y, unsigned width, unsigned height, bool primary = false) {
    return shell::Monitor{name, {x, y}, {width, height}, 1.0, {x, y + 30}, {width, height - 30}, primary};
}

}  // namespace

TEST(BuiltinCommands, EveryGrantedCommandOfTheseModulesIsAnswered) {
    ModuleCall call;
    const auto commands = granted({"window", "webview", "path", "app", "image", "resources"});
    // 28 + 4 + 8 + 8 + 5 + 1
    EXPECT_EQ(commands.size(), 54u);
    for (const auto& [plugin, command] : commands) EXPECT_TRUE(call.has(plugin, command)) << plugin << "|" << command;
}

TEST(WindowQueries, AnswerFromTheWindowInPhysicalPixels) {
    ModuleCall call;
    auto& state = call.window().state;
    state.inner_size = {2560, 1720};
    state.outer_position = {100, 50};
    // The frame adds 50 to the height, so 1720 inside becomes 1770 outside, and the inner area
    // starts at y 50 + 50 = 100. The scale factor of 2.0 must not alter any of these numbers.
    state.frame_extra = {0, 50};
    state.inner_offset = {0, 50};
    state.scale_factor = 2.0;
    state.maximized = true;
    state.closable = false;
    state.theme = shell::Theme::Dark;
    struct Case {
        const char* command;
        Json expected;
    };
    const Case cases[] = {
        {"get_all_windows", {"main"}},
        {"scale_factor", 2.0},
        {"inner_size", {{"width", 2560}, {"height", 1720}}},
        {"outer_size", {{"width", 2560}, {"height", 1770}}},
        {"inner_position", {{"x", 100}, {"y", 100}}},
        {"outer_position", {{"x", 100}, {"y", 50}}},
        {"is_maximized", true},
        {"is_minimized", false},
        {"is_fullscreen", false},
        {"is_focused", false},
        {"is_decorated", true},
        {"is_resizable", true},
        {"is_maximizable", true},
        {"is_minimizable", true},
        {"is_closable", false},
        {"is_visible", true},
        {"is_enabled", true},
        {"is_always_on_top", false},
        {"title", "Tessik"},
        {"theme", "dark"},
        {"activity_name", nullptr},
        {"scene_identifier", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(call.value("window", c.command), c.expected) << c.command;
    // The page's label argument names the window; an unknown one is refused.
    EXPECT_EQ(call.value("window", "title", {{"label", "main"}}), "Tessik");
    EXPECT_EQ(call.error("window", "title", {{"label", "other"}}), "window not found");
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(call.error("window", "title", {{"label", 7}}).rfind("invalid args `label` for command `title`", 0), 0u);
}

TEST(WindowQueries, PassOnTheWindowsFailure) {
    ModuleCall call;
    call.window().fail_on("inner_size", "gone");
    // The text set on the window must come through unchanged, with nothing added by the query.
    EXPECT_EQ(call.error("window", "inner_size"), "gone");
}

TEST(WindowQueries, MonitorsAreObjectsWithWorkArea) {
    ModuleCall call;
    call.shell.monitor_list = {monitor("left", 0, 0, 1920, 1080), monitor("right", 1920, 0, 2560, 1440, true)};
    const Json right = {{"name", "right"},
                        {"position", {{"x", 1920}, {"y", 0}}},
                        {"size", {{"width", 2560}, {"height", 1440}}},
                        {"workArea", {{"position", {{"x", 1920}, {"y", 30}}}, {"size", {{"width", 2560}, {"height", 1410}}}}},
                        {"scaleFactor", 1.0}};
    EXPECT_EQ(call.value("window", "primary_monitor"), right);
    EXPECT_EQ(call.value("window", "available_monitors").size(), 2u);
    EXPECT_EQ(call.value("window", "available_monitors")[1], right);
    // The fraction is floored, so the point looked up is (2000, 10), inside the right monitor's
    // columns 1920 to 4479.
    EXPECT_EQ(call.value("window", "monitor_from_point", {{"x", 2000}, {"y", 10.5}}), right);
    // A point on no monitor is a valid question: the answer is null, not an error.
    EXPECT_EQ(call.value("window", "monitor_from_point", {{"x", -5}, {"y", 10}}), nullptr);
    EXPECT_EQ(call.error("window", "monitor_from_point", {{"x", 1}}), "command monitor_from_point missing required key y");
    // 1e12 does not fit a 32-bit coordinate and must be refused before it is converted.
    EXPECT_EQ(call.error("window", "monitor_from_point", {{"x", 1e12}, {"y", 0}}),
              "invalid args `x` for command `monitor_from_point`: the number is out of range");
    // The window stands mostly on the right-hand monitor.
    call.window().state.outer_position = {1500, 100};
    // From x 1500, 420 columns are left before the right monitor begins at 1920; a window 1280
    // wide has its other 860 there.
    EXPECT_EQ(call.value("window", "current_monitor")["name"], "right");
    call.window().state.outer_position = {-5000, 100};
    EXPECT_EQ(call.value("window", "current_monitor"), nullptr);
    call.shell.cursor = shell::PhysicalPosition{12, -3};
    EXPECT_EQ(call.value("window", "cursor_position"), (Json{{"x", 12}, {"y", -3}}));
}

TEST(MonitorLookup, PointsAndRectangles) {
    const std::vector<shell::Monitor> monitors = {monitor("a", 0, 0, 100, 100), monitor("b", 100, 0, 100, 100)};
    struct Case {
        shell::PhysicalPosition point;
        const char* expected;  // nullptr: none
    };
    // The left and top edges belong to a monitor, the right and bottom ones do not: x 99 is still
    // on a, 100 is already on b, and 200 is past both.
    const Case points[] = {
        {{0, 0}, "a"}, {{99, 99}, "a"}, {{100, 0}, "b"}, {{200, 0}, nullptr}, {{50, 100}, nullptr}, {{-1, 5}, nullptr},
    };
    for (const auto& c : points) {
        auto found = monitor_at(monitors, c.point);
        if (c.expected) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->name, c.expected);
        } else {
            EXPECT_FALSE(found);
        }
    }
    // The monitor with the larger share of the rectangle.
    EXPECT_EQ(monitor_of(monitors, {60, 0}, {50, 50})->name, "a");
    // Columns 80 to 129 put 20 on a and 30 on b; the rectangle before it, starting at 60, had 40
    // on a and 10 on b.
    EXPECT_EQ(monitor_of(monitors, {80, 0}, {50, 50})->name, "b");
    // At y 100 the rectangle only touches the monitors' lower edge, and touching is an overlap of
    // zero.
    EXPECT_FALSE(monitor_of(monitors, {0, 100}, {50, 50}));
    EXPECT_FALSE(primary_monitor(monitors));
}

TEST(WebviewModule, OneWebViewPerWindowFillingItsInnerArea) {
    ModuleCall call;
    EXPECT_EQ(call.value("webview", "get_all_webviews"), (Json{{{"windowLabel", "main"}, {"label", "main"}}}));
    EXPECT_EQ(call.value("webview", "webview_position", {{"label", "main"}}), (Json{{"x", 0}, {"y", 0}}));
    // The size has to equal the window's inner size, here the one the fake window starts with.
    EXPECT_EQ(call.value("webview", "webview_size", {{"label", "main"}}), (Json{{"width", 1280}, {"height", 860}}));
    EXPECT_EQ(call.error("webview", "webview_size", {{"label", "other"}}), "window not found");
}

TEST(WebviewModule, DevToolsOnlyInADeveloperBuild) {
    ModuleCall release(DevTools::Off);
    EXPECT_EQ(release.error("webview", "internal_toggle_devtools"), "the web inspector is not available in this build");
    // The refusal must come before the window is touched, so no operation may be recorded.
    EXPECT_TRUE(release.window().operations().empty());

    ModuleCall developer(DevTools::On);
    developer.value("webview", "internal_toggle_devtools");
    EXPECT_TRUE(developer.window().state.devtools_open);
    developer.value("webview", "internal_toggle_devtools");
    EXPECT_FALSE(developer.window().state.devtools_open);
}

TEST(AppModule, ListenersTakeAChannelAndAnEventName) {
    ModuleCall call;
    // Registering passes the channel as marked text, while removing passes its bare number, 7 in
    // both cases; a handler of plain "7" is refused below.
    EXPECT_EQ(call.value("app", "register_listener", {{"event", "back-button"}, {"handler", "__CHANNEL__:7"}}), nullptr);
    EXPECT_EQ(call.value("app", "remove_listener", {{"event", "back-button"}, {"channelId", 7}}), nullptr);
    EXPECT_EQ(call.error("app", "register_listener", {{"event", "back-button"}, {"handler", "7"}}),
              "invalid args `handler` for command `register_listener`: expected a channel, found 7");
    EXPECT_EQ(call.error("app", "remove_listener", {{"event", "back-button"}}),
              "command remove_listener missing required key channelId");
}

}  // namespace tessik::bridge
