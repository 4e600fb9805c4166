#pragma once

// The shell's own modules as plugins: app, event, image, menu, path,
// resources, webview and window, registered after the application's plugins.
// Of their commands only the app queries answer yet; every other command is
// "Command {} not found" until its module is built.

#include <string>
#include <vector>

#include "bridge/plugin.h"

namespace tessik::bridge {

struct AppInfo {
    std::string name;        // the product name
    std::string version;     // the package version
    std::string identifier;  // reverse-DNS
    // The web-view engine the shell runs on, e.g. "WebKitGTK 2.50.1".
    std::string shell_version;
};

// version, name, shell_version, identifier, bundle_type,
// supports_multiple_windows.
Plugin app_module(const AppInfo& info);

std::vector<Plugin> builtin_modules(const AppInfo& info);

}  // namespace tessik::bridge
