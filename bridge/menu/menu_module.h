#pragma once

// The "menu" module: menus the page builds from its own items, predefined
// items and submenus, held as resources (closed by "resources|close"),
// shown as a window's menu bar or as a popup; a choice reaches the chosen
// item's channel as its id.
//
// On Linux there is no menu bar apart from the windows' own, so
// "set_as_app_menu" sets the menu on every window, as "set_as_window_menu"
// does on one; each answers the page's menu it replaces, or null where the
// standard menu was. The two commands that give a submenu a macOS role
// answer an error. While the page sets no menu, the standard application
// menu stays, and its shortcuts (Quit, Close Window, the editing keys) keep
// working under a menu of the page's too.

#include <memory>
#include <string>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/image/image_budget.h"
#include "bridge/plugin.h"
#include "bridge/resource_table.h"
#include "shell/menu.h"

namespace tessik::bridge {

struct MenuModuleSettings {
    std::shared_ptr<ResourceTable> resources;
    // What the items' icons count against, with the page's images.
    std::shared_ptr<ImageBudget> images;
    // Where the items' channels deliver.
    std::shared_ptr<ChannelDataQueue> channels;
    std::string app_name;    // in the titles of About, Hide and Quit
    std::string identifier;  // whose folders an icon file may come from
    // What "create_default" copies: the standard application menu.
    shell::MenuBar default_menu;
};

Plugin menu_module(MenuModuleSettings settings);

}  // namespace tessik::bridge
