#pragma once

#include <functional>

#include "app/application.h"
#include "app/builtin_config.h"
#include "bridge/plugin_context.h"
#include "shell/shell.h"
#include "window/policy/web_content_policy.h"

namespace tessik::app {

// Builds the built-in values on a thread with an 8 MiB stack and waits for
// it. A failure to start the thread, or to build the values, is fatal.
Expected<BuiltinValues> build_values_on_large_stack(const BuildSettings& settings, const FatalHandler& fatal);

// What the program asks of the desktop beyond windows.
struct DesktopServices {
    // What the plugins reach the desktop through; the launcher also hands
    // the window's refused links to the system.
    bridge::DesktopAccess access;
    window::DesktopDownloadsFolder downloads_folder;
    // The web-view engine, answered to the page's shell-version query.
    std::string engine_version;
};

struct StartupHooks {
    FatalHandler fatal = stop_process;
    // Replaces the six application plugins, for tests of the sequence.
    std::function<PluginRegistry(shell::Shell&)> make_plugins;
};

// The whole start-up after process preparation: invoke key, plugins, setup
// step, built-in values, build, then the event loop. Returns the exit code.
// A launch with "--quit" only asks the running program to quit.
int run_program(shell::Shell& shell, const BuildSettings& settings, DesktopServices desktop,
                StartupHooks hooks = {});

}  // namespace tessik::app
