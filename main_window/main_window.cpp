/*
 * Builds the main window from the settings and the command line, then hands it to load recovery.
 * setup_main_window scans the arguments, creates the window from main_window_config and attaches
 * the recovery, in that order.
 */
#include "main_window/main_window.h"

#include "main_window/offline/load_recovery.h"

namespace tessik::main_window {

bool has_at_login_flag(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (argument == kAtLoginFlag) return true;
    }
    return false;
}

shell::WindowConfig main_window_config(const MainWindowSettings& settings, bool visible) {
    shell::WindowConfig config;
    config.label = kMainWindowLabel;
    config.title = settings.product_name;
    config.url = settings.start_url;
    config.inner_size = {1280, 860};
    config.min_inner_size = shell::LogicalSize{360, 560};
    config.visible = visible;
    config.user_scripts = settings.user_scripts;
    config.on_navigation = settings.on_navigation;
    config.on_new_window = settings.on_new_window;
    config.on_download = settings.on_download;
    config.on_site_permission = settings.on_site_permission;
    // The hosted app holds calls, so capture is on; each use is the user's to allow.
    config.media_capture = true;
    config.mock_capture_devices = settings.mock_capture_devices;
    return config;
}

Status setup_main_window(shell::Shell& shell, const MainWindowSettings& settings) {
    bool at_login = has_at_login_flag(shell.arguments());
    // The flag is inverted: with "--at-login" among the arguments, at_login is true and the window
    // is created hidden.
    auto window = shell.create_window(main_window_config(settings, !at_login));
    // Returning here keeps the dereference below valid, and passes the creation error on
    // unchanged.
    if (!window) return unexpected(window.error());
    return attach_load_recovery(shell, **window, {settings.product_name, settings.start_url});
}

}  // namespace tessik::main_window
