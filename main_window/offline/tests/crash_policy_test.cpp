/*
 * Checks the crash policy as plain functions of how the web process ended and how many crashes are
 * recent, with no clock or window.
 */
#include "main_window/offline/crash_policy.h"

#include <gtest/gtest.h>

namespace tessik::main_window {
namespace {

using shell::WebProcessEnd;

// The count includes the crash being answered, since LoadRecovery adds it before it asks: 3 means
// this is the third, not that three came before.
TEST(CrashPolicy, ReloadsUntilTheThirdCrashWithinTheMemory) {
    const struct {
        WebProcessEnd end;
        unsigned recent;
        AfterWebProcessEnd expected;
    } cases[] = {
        {WebProcessEnd::Crashed, 1, AfterWebProcessEnd::Reload},
        {WebProcessEnd::Crashed, 2, AfterWebProcessEnd::Reload},
        {WebProcessEnd::Crashed, 3, AfterWebProcessEnd::ShowCrashPage},
        {WebProcessEnd::Crashed, 10, AfterWebProcessEnd::ShowCrashPage},
        // Running out of memory is the page's doing as much as a crash.
        {WebProcessEnd::ExceededMemoryLimit, 1, AfterWebProcessEnd::Reload},
        {WebProcessEnd::ExceededMemoryLimit, 3, AfterWebProcessEnd::ShowCrashPage},
        // The program's own doing is left to the program.
        {WebProcessEnd::TerminatedByProgram, 0, AfterWebProcessEnd::Nothing},
        {WebProcessEnd::TerminatedByProgram, 5, AfterWebProcessEnd::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.end) << " after " << c.recent);
        EXPECT_EQ(respond_to_web_process_end(c.end, c.recent), c.expected);
    }
    // Checked apart from the response, because LoadRecovery asks this first to decide whether the
    // count it then passes on goes up.
    EXPECT_TRUE(counts_as_crash(WebProcessEnd::Crashed));
    EXPECT_TRUE(counts_as_crash(WebProcessEnd::ExceededMemoryLimit));
    EXPECT_FALSE(counts_as_crash(WebProcessEnd::TerminatedByProgram));
}

}  // namespace
}  // namespace tessik::main_window
