#pragma once

// Assembles the host: registered plugins, the built-in values, the page
// bridge, the menu and the main window, wired to the shell's event loop.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/builtin_config.h"
#include "app/tray.h"
#include "bridge/plugin.h"
#include "bridge/page_documents.h"
#include "bridge/plugin_context.h"
#include "permissions/permission_grant.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/status_item.h"
#include "main_window/policy/web_content_policy.h"
#include "main_window/site_permissions/site_permission_policy.h"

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

// The status of a program that cannot start because a value built into it
// is broken: a build defect, not a failure of the machine it runs on.
inline constexpr int kBuildDefectStatus = 101;

// A stop of the whole program: the line for standard error and the status.
struct FatalStop {
    std::string message;
    int exit_status = 1;
};
using FatalHandler = std::function<void(const FatalStop&)>;

// Prints the line and ends the process at once.
[[noreturn]] void stop_process(const FatalStop& stop);

// What the program asks of the desktop beyond windows.
struct DesktopServices {
    // What the plugins reach the desktop through; the launcher also hands
    // the window's refused links to the system.
    bridge::DesktopAccess access;
    main_window::DesktopDownloadsFolder downloads_folder;
    // The web-view engine, answered to the page's shell-version query.
    std::string engine_version;
    // The item in the desktop's status area; nothing where there is none.
    std::shared_ptr<shell::StatusItem> status_item;
    // The program's icon, for the status item.
    shell::RgbaImage icon;
};

struct StartupHooks {
    FatalHandler fatal = stop_process;
    // Replaces the six application plugins, for tests of the sequence.
    std::function<PluginRegistry(shell::Shell&)> make_plugins;
};

// The program from the invoke key to the end of the event loop. run() takes
// the steps in the order start-up requires; each is a member below, so the
// whole wiring reads top to bottom in application.cpp.
class Application {
public:
    // platform: the desktop this program runs on, which picks every folder,
    // file and tool that differs between desktops.
    Application(shell::Shell& shell, shell::Platform platform, BuildSettings settings, DesktopServices desktop,
                StartupHooks hooks = {});
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns the exit code: that of the step that stopped start-up, or the
    // loop's as the plugins leave it once they have seen the loop end.
    int run();

private:
    Expected<permissions::PermissionGrant> build_values_and_grant();
    // Initialises the plugins in registration order, then installs the menu
    // with the program's own items.
    Status build();
    void install_bridge(const std::string& invoke_key, permissions::PermissionGrant grant);
    // The setup step, once the loop is ready: the main window with its
    // policies and the page's scripts.
    Status setup_main_window();
    void on_run_event(const shell::RunEvent& event);
    // The call for the user that notifications make, and the notice given
    // where there is no status area; before the plugins get the notifier.
    void prepare_tray();
    // Puts the item in the status area, once the loop runs.
    void start_status_item();
    // The user asked for the window: from a second launch or the status
    // item, with what came with the request.
    void show_main_window(const shell::Activation& activation);
    int fatal(const std::string& message, int exit_status);

    shell::Shell& m_shell;
    const shell::Platform m_platform;
    BuildSettings m_settings;
    DesktopServices m_desktop;
    StartupHooks m_hooks;

    std::shared_ptr<bridge::PageDocuments> m_documents;
    std::shared_ptr<bridge::EventHub> m_events;
    std::shared_ptr<bridge::ChannelDataQueue> m_channels;
    PluginRegistry m_plugins;
    std::optional<BuiltinValues> m_values;
    // The standard menu bar without the program's own items: the copy a
    // page may ask for.
    shell::MenuBar m_standard_menu;
    std::vector<shell::UserScript> m_page_scripts;
    // The user's answers to the page's camera, microphone and location
    // requests: asked by the window, reset from the menu.
    main_window::SitePermissions m_site_permissions;
    // Developer builds: the switch behind the test plugin's blocked scheme.
    std::shared_ptr<std::atomic<bool>> m_scheme_blocked = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Attention> m_attention;
    std::optional<BackgroundNotice> m_background_notice;
};

// Closing a window hides it; the program runs on until Quit.
void hide_instead_of_closing(shell::Window& window, shell::WindowEvent& event);

// A second launch, with URLs or without, brings the main window back:
// un-minimised, shown and focused, each step regardless of the one before.
void bring_back_main_window(shell::Shell& shell, const shell::Activation& activation = {});

}  // namespace tessik::app
