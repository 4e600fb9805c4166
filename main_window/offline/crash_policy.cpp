/*
 * Chooses what follows the end of a web process from its kind and the caller's crash count.
 */
#include "main_window/offline/crash_policy.h"

namespace tessik::main_window {

namespace {
// The third crash within crash_memory ends the reloads.
constexpr unsigned crashes_in_a_loop = 3;
}  // namespace

bool counts_as_crash(shell::WebProcessEnd end) { return end != shell::WebProcessEnd::TerminatedByProgram; }

AfterWebProcessEnd respond_to_web_process_end(shell::WebProcessEnd end, unsigned recent_crashes) {
    if (!counts_as_crash(end)) return AfterWebProcessEnd::Nothing;
    // Counts 1 and 2 reload; 3 or more shows the crash page.
    return recent_crashes >= crashes_in_a_loop ? AfterWebProcessEnd::ShowCrashPage : AfterWebProcessEnd::Reload;
}

}  // namespace tessik::main_window
