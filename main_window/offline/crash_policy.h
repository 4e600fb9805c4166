#pragma once

#include <chrono>

#include "shell/shell.h"

namespace tessik::main_window {

// How long an ended web process counts towards a crash loop.
inline constexpr std::chrono::minutes crash_memory{1};

enum class AfterWebProcessEnd {
    // The program ended it on purpose and knows what comes next.
    Nothing,
    // Load the page again: most crashes do not come back.
    Reload,
    // The page took its process down again and again: another reload would
    // only go round in a loop, so the built-in page waits for the user.
    ShowCrashPage,
};

// Whether an end of this kind counts towards a crash loop.
bool counts_as_crash(shell::WebProcessEnd end);

// recent_crashes: the crashes within crash_memory, this one included.
AfterWebProcessEnd respond_to_web_process_end(shell::WebProcessEnd end, unsigned recent_crashes);

}  // namespace tessik::main_window
