#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/shell.h"

namespace tessik::main_window {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kAtLoginFlag = "--at-login";

struct MainWindowSettings {
    // The window's title, and named by the page shown when the start URL
    // cannot be loaded.
    std::string product_name = "Tessik";
    std::string start_url;
    std::vector<shell::UserScript> user_scripts;
    shell::NavigationHandler on_navigation;
    shell::NewWindowHandler on_new_window;
    shell::DownloadHandler on_download;
    // Camera, microphone, screen and location, as the user answers.
    shell::SitePermissionHandler on_site_permission;
    bool mock_capture_devices = false;
};

// True when some argument is exactly "--at-login"; the program path counts.
bool has_at_login_flag(const std::vector<std::string>& arguments);

shell::WindowConfig main_window_config(const MainWindowSettings& settings, bool visible);

// The setup step: the at-login scan, then the main window, hidden for a start at login, which comes up by itself once
// its start URL can be reached.
Status setup_main_window(shell::Shell& shell, const MainWindowSettings& settings);

}  // namespace tessik::main_window
