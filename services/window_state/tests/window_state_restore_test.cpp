/*
 * Checks what a saved record does to a newly created window. Most tests write a state file, call
 * start and then open, where the created hook runs the restore. The fake window's operations list
 * then shows which calls were made and in what order, and its state shows where they left it.
 * Parameterised suites take the same path over tables of records for visibility, placement and
 * clamping. Where the plugin's own records matter, the test ends with an exit or a save command
 * and reads the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "services/window_state/state_file.h"
#include "services/window_state/tests/window_state_fixture.h"

namespace tessik::services::window_state {

using testing_support::Visibility;
using testing_support::WindowStateFixture;
using Operations = std::vector<std::string>;

namespace {

// Decorated, shown, at (200, 100) on the fake shell's one 1920x1080 monitor.
WindowStateRecord saved_record() { return {1000, 700, 200, 100, 180, 90, false, true, true, false}; }

}  // namespace

class Restore : public WindowStateFixture {};

TEST_F(Restore, WithoutAFileCapturesTheWindowAndShowsIt) {
    start();
    auto& window = open("main", Visibility::Hidden);
    EXPECT_EQ(window.operations(), (Operations{"show", "set_focus"}));
    EXPECT_TRUE(window.state.visible);
    EXPECT_TRUE(window.state.focused);
    // Showing the window writes nothing; the file first appears with the exit below.
    EXPECT_FALSE(std::filesystem::exists(state_path()));

    exit();
    // Every other field keeps its default, so this also checks that a plain window at (0, 0) is
    // recorded with default values.
    WindowStateRecord expected;
    expected.width = 1280;
    expected.height = 860;
    EXPECT_EQ(saved(), (WindowStateCache{{"main", expected}}));
}

TEST_F(Restore, AppliesASavedRecordInOrder) {
    write_state({{"main", saved_record()}});
    start();
    auto& window = open();
    // There is no "maximize" because the record is not maximised. For the same reason the position
    // below is x and y, (200, 100), and not the earlier pair (180, 90).
    EXPECT_EQ(window.operations(),
              (Operations{"set_decorations", "set_position", "set_size", "set_fullscreen", "show", "set_focus"}));
    EXPECT_EQ(window.state.outer_position, (shell::PhysicalPosition{200, 100}));
    EXPECT_EQ(window.state.inner_size, (shell::PhysicalSize{1000, 700}));
}

TEST_F(Restore, PlacesAMaximisedWindowAtItsPositionFromBeforeTheMaximise) {
    auto record = saved_record();
    record.maximized = true;
    write_state({{"main", record}});
    start();
    auto& window = open();
    // Position and size go in before "maximize", so the window has its normal rectangle to return
    // to. That rectangle uses prev_x and prev_y, (180, 90), since x and y describe the window
    // while maximised.
    EXPECT_EQ(window.operations(), (Operations{"set_decorations", "set_position", "set_size", "maximize",
                                               "set_fullscreen", "show", "set_focus"}));
    EXPECT_EQ(window.state.outer_position, (shell::PhysicalPosition{180, 90}));
    EXPECT_EQ(window.state.inner_size, (shell::PhysicalSize{1000, 700}));
    EXPECT_TRUE(window.state.maximized);
}

TEST_F(Restore, AStartRemovesWhatAnInterruptedSaveLeftBehind) {
    // Written first because it also creates the folder, which the plain ofstream below would not
    // do.
    write_state({{"main", saved_record()}});
    const auto interrupted = state_path().string() + ".tmp-x1Y2z3";
    std::ofstream(interrupted) << "{\"main\": {\"wid";
    start();
    EXPECT_FALSE(std::filesystem::exists(interrupted));
    // The cleanup must take only the leftover: the complete file beside it is still read and
    // applied.
    EXPECT_EQ(open().state.inner_size, (shell::PhysicalSize{1000, 700}));
}

TEST_F(Restore, TreatsAnUnparseableFileAsNoFile) {
    // The text is well-formed JSON with an array of nine values as the record, so it is the
    // record's form that is refused, not the syntax.
    write_state_text(R"({"main": [1000, 700, 200, 100, 180, 90, false, true, true]})");
    start();
    auto& window = open("main", Visibility::Hidden);
    EXPECT_EQ(window.operations(), (Operations{"show", "set_focus"}));
}

// A folder, a FIFO or a huge file where the state file should be: the
// start neither throws nor waits, says so once, and the exit leaves the
// thing as it was.
TEST_F(Restore, AFileThatCannotBeReadGivesTheDefaultsAndIsLeftAsItIs) {
    std::filesystem::create_directories(state_path().parent_path());
    // One byte over the limit, the smallest size that has to be refused.
    const std::string too_large(max_state_file_bytes + 1, ' ');
    struct Case {
        const char* kind;
        std::string error;
    };
    const Case cases[] = {
        {"folder", state_path().string() + " is not a regular file"},
        {"fifo", state_path().string() + " is not a regular file"},
        {"too large", state_path().string() + " is larger than " + std::to_string(max_state_file_bytes) + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        if (kind == "folder") {
            std::filesystem::create_directories(state_path() / "inside");
        } else if (kind == "fifo") {
            ASSERT_EQ(mkfifo(state_path().c_str(), 0600), 0);
        } else {
            write_state_text(too_large);
        }
        std::vector<std::string> lines;
        base::program_log().redirect([&](const std::string& line) { lines.push_back(line); });
        // Each case needs a start of its own, so it gets a new shell and plugin in place of the
        // fixture's, with the hook wired by hand. Only the home folder and the state path are
        // shared.
        shell::fake::FakeShell fresh;
        bridge::Plugin plugin = make_window_state_plugin(fresh, shell::Platform::Linux, identifier);
        fresh.add_window_created_hook([&](shell::Window& window) { plugin.on_window_created(window); });
        auto context = bridge::shell_only_context(fresh);
        ASSERT_TRUE(plugin.initialise(context));
        shell::WindowConfig config;
        config.label = "main";
        config.visible = false;
        ASSERT_TRUE(fresh.create_window(config));
        EXPECT_EQ(fresh.window("main")->operations(), (Operations{"show", "set_focus"})) << "the defaults";
        shell::RunEvent exit;
        exit.kind = shell::RunEvent::Kind::Exit;
        plugin.on_run_event(exit);
        // The sink above holds a reference to lines, so standard error is put back while lines
        // still exists.
        base::program_log().redirect(base::standard_error_sink());

        // Comparing the whole list proves there was exactly one warning across start, window
        // creation and exit, so the exit must not warn again.
        EXPECT_EQ(lines, std::vector<std::string>{"Tessik: warning: " + c.error +
                                                  "; starting with the default window state, leaving the file as "
                                                  "it is"});
        EXPECT_EQ(std::filesystem::is_directory(state_path() / "inside"), kind == "folder");
        EXPECT_EQ(std::filesystem::is_fifo(state_path()), kind == "fifo");
        // Only this case is read back: opening a FIFO for reading would wait for a writer that
        // never comes.
        if (kind == "too large") {
            EXPECT_EQ(read_state_text(), too_large);
        }
        // Clears the path for the next case. mkfifo fails on a name that exists, and opening a
        // leftover FIFO to write the large text would block.
        std::filesystem::remove_all(state_path());
    }
}

// A window made hidden (a start at login) is shown unless the record says it
// was hidden when the file was last written.
struct VisibilityCase {
    const char* name;
    // Empty means that no state file is written at all, which differs from a file holding a
    // default record.
    std::optional<WindowStateRecord> record;
    bool shown;
};

// GoogleTest finds this through the argument's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const VisibilityCase& visibility_case, std::ostream* out) { *out << visibility_case.name; }

class RestoreVisibility : public WindowStateFixture, public testing::WithParamInterface<VisibilityCase> {};

WindowStateRecord hidden_record() {
    auto record = saved_record();
    record.visible = false;
    return record;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreVisibility,
                         testing::Values(VisibilityCase{"no_record", std::nullopt, true},
                                         VisibilityCase{"default_record", WindowStateRecord{}, true},
                                         VisibilityCase{"visible_record", saved_record(), true},
                                         VisibilityCase{"hidden_record", hidden_record(), false}),
                         [](const auto& info) { return info.param.name; });

TEST_P(RestoreVisibility, ShowsAndFocusesUnlessTheRecordWasHidden) {
    if (GetParam().record) write_state({{"main", *GetParam().record}});
    start();
    auto& window = open("main", Visibility::Hidden);
    EXPECT_EQ(window.state.visible, GetParam().shown);
    EXPECT_EQ(window.state.focused, GetParam().shown);
}

// Which saved rectangles get their position applied, on a desktop of two
// monitors side by side.
struct PositionCase {
    const char* name;
    WindowStateRecord record;
    // Where the window must end up; empty means that set_position must not be called.
    std::optional<shell::PhysicalPosition> position;
};

void PrintTo(const PositionCase& position_case, std::ostream* out) { *out << position_case.name; }

// The previous position equals the current one, so a case gives the same result whichever pair is
// used.
WindowStateRecord rectangle(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    return {width, height, x, y, x, y, false, true, true, false};
}

class RestorePosition : public WindowStateFixture, public testing::WithParamInterface<PositionCase> {};

// The monitors cover x 0 to 1919, y 0 to 1079 and x 1920 to 4479, y 0 to 1439. The rectangle at
// (-1000, -800) sized 1200x900 has its lower right corner at (200, 100), on the left one. At
// (-1000, 500) the upper right corner (200, 500) is on it, while the lower edge at 1400 is below
// it. At (100, -800) the lower corners land at y 100. x 4480 and y 1440 are the first coordinates
// outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestorePosition,
    testing::Values(
        PositionCase{"top_left_on_first", rectangle(10, 20, 800, 600), shell::PhysicalPosition{10, 20}},
        PositionCase{"top_left_on_second", rectangle(2000, 20, 800, 600), shell::PhysicalPosition{2000, 20}},
        PositionCase{"only_bottom_right", rectangle(-1000, -800, 1200, 900), shell::PhysicalPosition{-1000, -800}},
        PositionCase{"only_top_right", rectangle(-1000, 500, 1200, 900), shell::PhysicalPosition{-1000, 500}},
        PositionCase{"only_bottom_left", rectangle(100, -800, 1200, 900), shell::PhysicalPosition{100, -800}},
        // Right of the second monitor: its right edge is not on it.
        PositionCase{"just_past_the_right_edge", rectangle(4480, 0, 800, 600), std::nullopt},
        PositionCase{"below_every_monitor", rectangle(0, 1440, 800, 600), std::nullopt},
        // A monitor that is gone: the size still applies.
        PositionCase{"far_away", rectangle(20000, 20000, 800, 600), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_P(RestorePosition, SetsThePositionOnlyWhenACornerIsOnAMonitor) {
    shell.monitor_list = {{"left", {0, 0}, {1920, 1080}, 1.0, {0, 0}, {1920, 1080}, true},
                          {"right", {1920, 0}, {2560, 1440}, 1.0, {1920, 0}, {2560, 1440}, false}};
    write_state({{"main", GetParam().record}});
    start();
    auto& window = open();
    const auto& operations = window.operations();
    bool positioned = std::find(operations.begin(), operations.end(), "set_position") != operations.end();
    EXPECT_EQ(positioned, GetParam().position.has_value());
    // A window that is not placed stays where the fake window system put it.
    EXPECT_EQ(window.state.outer_position, GetParam().position.value_or(shell::PhysicalPosition{0, 0}));
    // Holds in every case, placed or not: a rejected position does not hold back the size.
    EXPECT_EQ(window.state.inner_size, (shell::PhysicalSize{GetParam().record.width, GetParam().record.height}));
}

// Records that parse but describe no real window are brought into the range
// the window system takes instead of being handed over as they are.
struct ClampCase {
    const char* name;
    WindowStateRecord record;
    // The size expected after clamping, which may differ from the record on one side only, as
    // 100x900 becomes 360x900.
    shell::PhysicalSize size;
    std::optional<shell::PhysicalPosition> position;
};

void PrintTo(const ClampCase& clamp_case, std::ostream* out) { *out << clamp_case.name; }

class RestoreClamping : public WindowStateFixture, public testing::WithParamInterface<ClampCase> {};

// x and y stay at (100, 100), on the monitor, so only the previous position is extreme.
WindowStateRecord maximised_with_prev(std::int32_t prev_x, std::int32_t prev_y) {
    WindowStateRecord record = rectangle(100, 100, 800, 600);
    record.maximized = true;
    record.prev_x = prev_x;
    record.prev_y = prev_y;
    return record;
}

// With its width cut to 32767, the window starting at -2147483648 ends at -2147450881, and even
// from a left edge clamped to -32768 it would end at -1, just short of the monitor. The maximised
// case is still placed: its previous position is clamped to (-32768, 32767) and applied, although
// that point is on no monitor.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreClamping,
    testing::Values(
        // The fake window's minimum is 360 x 560.
        ClampCase{"zero_size", rectangle(10, 10, 0, 0), {360, 560}, shell::PhysicalPosition{10, 10}},
        ClampCase{"below_minimum", rectangle(10, 10, 100, 900), {360, 900}, shell::PhysicalPosition{10, 10}},
        ClampCase{"huge_size", rectangle(10, 10, 4294967295u, 100000), {32767, 32767}, shell::PhysicalPosition{10, 10}},
        // Only the absurd width would have reached the monitor.
        ClampCase{
            "huge_width_reaching_back", rectangle(-2147483647 - 1, 10, 4294967295u, 600), {32767, 600}, std::nullopt},
        ClampCase{
            "position_at_the_integer_limit", rectangle(2147483647, 2147483647, 800, 600), {800, 600}, std::nullopt},
        ClampCase{"maximised_far_away",
                  maximised_with_prev(-2147483647 - 1, 2147483647),
                  {800, 600},
                  shell::PhysicalPosition{-32768, 32767}}),
    [](const auto& info) { return info.param.name; });

TEST_P(RestoreClamping, AppliesOnlyWhatTheWindowSystemTakes) {
    write_state({{"main", GetParam().record}});
    start();
    auto& window = open();
    EXPECT_EQ(window.state.inner_size, GetParam().size);
    const auto& operations = window.operations();
    bool positioned = std::find(operations.begin(), operations.end(), "set_position") != operations.end();
    EXPECT_EQ(positioned, GetParam().position.has_value());
    // A window that is not placed stays where the fake window system put it.
    EXPECT_EQ(window.state.outer_position, GetParam().position.value_or(shell::PhysicalPosition{0, 0}));
}

TEST_F(Restore, AFailingOperationEndsTheRestoreButTheWindowIsStillFollowed) {
    write_state({{"main", saved_record()}});
    start();
    // Has to be set before open, because the restore runs while the window is being created.
    before_restore = [](shell::fake::FakeWindow& window) { window.fail_on("set_size", "no size today"); };
    auto& window = open();
    // The failed set_size is not listed, and nothing after it ran: no "set_fullscreen", "show" or
    // "set_focus".
    EXPECT_EQ(window.operations(), (Operations{"set_decorations", "set_position"}));

    shell::WindowEvent moved;
    moved.kind = shell::WindowEventKind::Moved;
    moved.position = {300, 400};
    window.emit(moved);
    // Flags 0 saves the records without refreshing them from the window, so 300 and 400 can only
    // have come through the event.
    auto result = invoke("save_window_state", {{"flags", 0}});
    ASSERT_TRUE(result) << error_of(result);
    auto record = saved().at("main");
    EXPECT_EQ(record.x, 300);
    EXPECT_EQ(record.y, 400);
    // The move shifted the old position, (200, 100) from the file, into the previous pair, so the
    // record had survived the failed restore.
    EXPECT_EQ(record.prev_x, 200);
    EXPECT_EQ(record.prev_y, 100);
}

}  // namespace tessik::services::window_state
