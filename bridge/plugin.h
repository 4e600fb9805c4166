#pragma once

// A plugin is a value: a page-visible name, its command table, an optional
// page script and hooks into start-up, window creation and the run loop.

#include <functional>
#include <map>
#include <string>

#include "base/expected.h"
#include "bridge/command.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct PluginContext;

struct Plugin {
    std::string name;
    std::map<std::string, Command> commands;
    // Injected at document start after the bridge's own scripts, in plugin
    // order. Empty for plugins without one.
    std::string page_script;

    // Called once while the application is built, in registration order.
    std::function<Status(PluginContext&)> initialise;
    std::function<void(shell::Window&)> on_window_created;
    std::function<void(const shell::RunEvent&)> on_run_event;
    // Called on the main thread once the event loop has ended and the shell
    // has let go of what makes this the running instance, so that a program
    // started now is a new instance of its own. Takes the exit code so far
    // and returns the one the process ends with.
    std::function<int(int exit_code)> on_loop_ended;
};

}  // namespace tessik::bridge
