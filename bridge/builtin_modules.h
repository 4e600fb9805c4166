#pragma once

// The shell's own modules as plugins: path, event, window, webview, app,
// image, menu and resources, registered after the application's plugins.
// Their order is that of their page scripts: path separators, the event
// global, drag regions, the print override.

#include <memory>
#include <string>
#include <vector>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/events/event_hub.h"
#include "bridge/image/image_budget.h"
#include "bridge/plugin.h"
#include "bridge/webview_module.h"
#include "shell/platform.h"

namespace tessik::bridge {

struct AppInfo {
    std::string name;        // the product name
    std::string version;     // the package version
    std::string identifier;  // reverse-DNS
    // The web-view engine the shell runs on, e.g. "WebKitGTK 2.50.1".
    std::string shell_version;
};

struct BuiltinModuleSettings {
    AppInfo app;
    std::shared_ptr<EventHub> events;
    // Where the menu items' channels deliver.
    std::shared_ptr<ChannelDataQueue> channels;
    // The standard application menu, which "menu|create_default" copies.
    shell::MenuBar default_menu;
    // Picks the folders of the path module and how the drag-region script
    // reads a double click.
    shell::Platform platform;
    DevTools devtools = DevTools::Off;
    // The bytes of pictures the page may hold at once.
    std::size_t image_budget = default_image_budget;
};

// version, name, shell_version, identifier, bundle_type,
// supports_multiple_windows, register_listener, remove_listener.
Plugin app_module(const AppInfo& info);

std::vector<Plugin> builtin_modules(const BuiltinModuleSettings& settings);

}  // namespace tessik::bridge
