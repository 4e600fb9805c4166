#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "services/window_state/tests/window_state_fixture.h"
#include "services/window_state/window_state_service.h"

namespace tessik::services::window_state {

using testing_support::moved;
using testing_support::resized;
using testing_support::WindowStateFixture;
using shell::fake::FakeWindow;

namespace {

constexpr auto settle = WindowStateService::restore_settle;
constexpr std::chrono::milliseconds moment{1};

// Saved at (200, 100), 1000 x 700, on the fake shell's 1920 x 1080 monitor.
const WindowStateRecord normal_record{1000, 700, 200, 100, 180, 90, false, true, true, false};
// Maximised; before the maximise it stood at (7, 9).
const WindowStateRecord maximised_record{1000, 700, 0, 0, 7, 9, true, true, true, false};

using Step = std::function<void(FakeWindow&)>;

Step report_move(std::int32_t x, std::int32_t y) {
    return [=](FakeWindow& window) {
        window.state.outer_position = {x, y};
        window.emit(moved(x, y));
    };
}

Step report_resize(std::uint32_t width, std::uint32_t height) {
    return [=](FakeWindow& window) {
        window.state.inner_size = {width, height};
        window.emit(resized(width, height));
    };
}

Step report_maximised() {
    return [](FakeWindow& window) { window.state.maximized = true; };
}

}  // namespace

class RestoreClaims : public WindowStateFixture {
protected:
    // The fake window system carries out nothing by itself, as a real one
    // that answers some time later.
    FakeWindow& open_answering_later(const WindowStateRecord& record) {
        write_state({{"main", record}});
        start();
        before_restore = [](FakeWindow& window) { window.answers_later = true; };
        return open();
    }
};

// How a window system brings a restored window where it belongs: each
// report comes a little less than the settle time after the one before.
struct ArrivalCase {
    const char* name;
    WindowStateRecord record;
    std::vector<Step> reports;
};

void PrintTo(const ArrivalCase& arrival_case, std::ostream* out) { *out << arrival_case.name; }

class RestoreArrival : public RestoreClaims, public testing::WithParamInterface<ArrivalCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreArrival,
    testing::Values(
        // Placed by the window manager first, then moved and sized.
        ArrivalCase{"normal",
                    normal_record,
                    {report_move(319, 97), report_resize(1280, 860), report_resize(1000, 700), report_move(200, 100),
                     // Once there, a report of the same place is nothing new.
                     report_move(200, 100)}},
        // Placed, moved to where it stood before the maximise, then
        // maximised in steps; the window's later reports change nothing.
        ArrivalCase{"maximised",
                    maximised_record,
                    {report_move(319, 97), report_resize(1280, 860), report_move(7, 9), report_maximised(),
                     report_resize(1920, 1061), report_move(-1, -1), report_move(0, 0)}}),
    [](const auto& info) { return info.param.name; });

TEST_P(RestoreArrival, AStartAndExitWithoutTheUserLeavesTheRecordAsItWas) {
    auto& window = open_answering_later(GetParam().record);
    for (const auto& report : GetParam().reports) {
        shell.advance_clock(settle - moment);
        report(window);
    }
    exit();
    EXPECT_EQ(saved().at("main"), GetParam().record);
}

TEST_F(RestoreClaims, OnceTheWindowIsThereTheUsersMovesCountAgain) {
    auto& window = open_answering_later(normal_record);
    report_resize(1000, 700)(window);
    report_move(200, 100)(window);
    report_move(300, 400)(window);
    auto record = cache().at("main");
    EXPECT_EQ((shell::PhysicalPosition{record.x, record.y}), (shell::PhysicalPosition{300, 400}));
    EXPECT_EQ((shell::PhysicalPosition{record.prev_x, record.prev_y}), (shell::PhysicalPosition{200, 100}));
}

TEST_F(RestoreClaims, AWindowThatNeverGetsThereIsFollowedAgainAfterASilence) {
    auto& window = open_answering_later(normal_record);
    // The window manager keeps the window a little to the right.
    report_move(205, 100)(window);
    report_resize(1000, 700)(window);
    shell.advance_clock(settle - moment);
    report_move(210, 100)(window);
    EXPECT_EQ(cache().at("main"), normal_record) << "still settling: every report restarts the wait";

    shell.advance_clock(settle);
    report_move(300, 400)(window);
    report_resize(900, 650)(window);
    auto record = cache().at("main");
    EXPECT_EQ((shell::PhysicalPosition{record.x, record.y}), (shell::PhysicalPosition{300, 400}));
    EXPECT_EQ((shell::PhysicalSize{record.width, record.height}), (shell::PhysicalSize{900, 650}));
}

TEST_F(RestoreClaims, AWindowAlreadyThereClaimsNothing) {
    write_state({{"main", normal_record}});
    start();
    auto& window = open();
    report_move(300, 400)(window);
    EXPECT_EQ(cache().at("main").x, 300);
}

}  // namespace tessik::services::window_state
