#pragma once

#include <functional>

#include "app/application.h"
#include "app/builtin_config.h"
#include "shell/shell.h"

namespace tessik::app {

// Builds the built-in values on a thread with an 8 MiB stack and waits for
// it. A failure to start the thread, or to build the values, is fatal.
Expected<BuiltinValues> build_values_on_large_stack(const BuildSettings& settings, const FatalHandler& fatal);

struct StartupHooks {
    FatalHandler fatal = stop_process;
    // Replaces the six application plugins, for tests of the sequence.
    std::function<PluginRegistry(shell::Shell&)> make_plugins;
};

// The whole start-up after process preparation: invoke key, plugins, setup
// step, built-in values, build, then the event loop. Returns the exit code.
int run_program(shell::Shell& shell, const BuildSettings& settings, StartupHooks hooks = {});

}  // namespace tessik::app
