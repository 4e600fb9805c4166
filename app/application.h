#pragma once

// Assembles the host: registered plugins, the built-in modules and the menu,
// wired to the shell's event loop.

#include <functional>
#include <string>
#include <vector>

#include "app/builtin_config.h"
#include "bridge/plugin.h"
#include "bridge/plugin_context.h"
#include "shell/shell.h"

namespace tessik::app {

// Plugins in registration order; a second plugin of the same name replaces
// the first in its place.
class PluginRegistry {
public:
    void add(bridge::Plugin plugin);
    const std::vector<bridge::Plugin>& plugins() const { return m_plugins; }
    std::vector<std::string> names() const;

private:
    std::vector<bridge::Plugin> m_plugins;
};

// A stop of the whole program: the line for standard error and the status.
struct FatalStop {
    std::string message;
    int exit_status = 1;
};
using FatalHandler = std::function<void(const FatalStop&)>;

// Prints the line and ends the process at once.
[[noreturn]] void stop_process(const FatalStop& stop);

using SetupStep = std::function<Status(shell::Shell&)>;

// What the application hands every plugin besides the shell.
struct PluginLinks {
    std::shared_ptr<bridge::EventHub> events;
    std::shared_ptr<bridge::ChannelDataQueue> channels;
    bridge::DesktopAccess desktop;
};

class Application {
public:
    Application(shell::Shell& shell, PluginRegistry plugins, SetupStep setup, FatalHandler fatal,
                PluginLinks links = {});

    // Initialises the plugins in registration order, then installs the menu.
    Status build(const BuiltinValues& values);

    // Hands the main thread to the event loop, then lets the plugins see its
    // end; returns the exit code the process ends with.
    int run();

    const PluginRegistry& plugins() const { return m_plugins; }

private:
    void on_run_event(const shell::RunEvent& event);

    shell::Shell& m_shell;
    PluginRegistry m_plugins;
    SetupStep m_setup;
    FatalHandler m_fatal;
    PluginLinks m_links;
};

// Closing a window hides it; the program runs on until Quit.
void hide_instead_of_closing(shell::Window& window, shell::WindowEvent& event);

// A second launch brings the main window back: un-minimised, shown and
// focused, each step regardless of the one before.
void bring_back_main_window(shell::Shell& shell);

}  // namespace tessik::app
