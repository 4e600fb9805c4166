#pragma once

#include <functional>

#include "app/application.h"
#include "app/builtin_config.h"
#include "shell/shell.h"

namespace tessik::app {

// Builds the built-in values on a thread with an 8 MiB stack and waits for
// it. A failure to start the thread, or to build the values, is fatal.
Expected<BuiltinValues> build_values_on_large_stack(const BuildSettings& settings, const FatalHandler& fatal);

// Everything after process preparation: the application and its event
// loop. Returns the exit code. A launch with "--quit" only asks the running
// program to quit.
int run_program(shell::Shell& shell, shell::Platform platform, const BuildSettings& settings,
                DesktopServices desktop, StartupHooks hooks = {});

}  // namespace tessik::app
