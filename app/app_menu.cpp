/*
 * Builds the menu bar as plain data in two stages: the first returns the standard bar, the second
 * changes a bar in place by inserting further items into its first menu. The two are tied by
 * position, so the application menu has to stay first in the bar, with About and a separator as
 * its first two items. Application keeps a copy from the first stage for the page and installs the
 * extended one.
 */
#include "app/app_menu.h"

#include <algorithm>
#include <iterator>

namespace tessik::app {

namespace {

using shell::MenuItem;
using shell::MenuItemKind;

MenuItem item(MenuItemKind kind, std::string title) { return MenuItem{kind, std::move(title), {}, {}, {}}; }
MenuItem separator() { return MenuItem{MenuItemKind::Separator, {}, {}, {}, {}}; }

}  // namespace

shell::MenuBar build_app_menu(const std::string& app_name, const std::string& version, shell::Platform platform) {
    bool mac = platform == shell::Platform::MacOS;

    shell::Submenu window_menu{"Window", "window-menu", shell::MenuRole::Window,
                               {item(MenuItemKind::Minimize, "&Minimize"), item(MenuItemKind::Zoom, "Zoom"),
                                separator(), item(MenuItemKind::CloseWindow, "C&lose Window")}};
    shell::Submenu help_menu{"Help", "help-menu", shell::MenuRole::Help, {}};

    MenuItem about = item(MenuItemKind::About, "About " + app_name);
    about.about_name = app_name;
    about.about_version = version;
    shell::Submenu app_menu{app_name, "app-menu", shell::MenuRole::None, {about, separator()}};
    // Without this branch the menu reads About, separator, Hide, separator, Quit. On macOS it
    // reads About, separator, Services, separator, Hide, Hide Others, separator, Quit.
    if (mac) {
        app_menu.items.push_back(item(MenuItemKind::Services, "Services"));
        app_menu.items.push_back(separator());
    }
    app_menu.items.push_back(item(MenuItemKind::Hide, "Hide " + app_name));
    if (mac) app_menu.items.push_back(item(MenuItemKind::HideOthers, "Hide Others"));
    app_menu.items.push_back(separator());
    app_menu.items.push_back(item(MenuItemKind::Quit, "Quit " + app_name));

    shell::Submenu file_menu{"File", "file-menu", shell::MenuRole::None,
                             {item(MenuItemKind::CloseWindow, "C&lose Window")}};
    shell::Submenu edit_menu{"Edit",
                             "edit-menu",
                             shell::MenuRole::None,
                             {item(MenuItemKind::Undo, "Undo"), item(MenuItemKind::Redo, "Redo"), separator(),
                              item(MenuItemKind::Cut, "Cu&t"), item(MenuItemKind::Copy, "&Copy"),
                              item(MenuItemKind::Paste, "&Paste"), item(MenuItemKind::SelectAll, "Select &All")}};
    shell::Submenu view_menu{"View", "view-menu", shell::MenuRole::None,
                             {item(MenuItemKind::ToggleFullScreen, "Toggle Full Screen")}};

    return shell::MenuBar{{app_menu, file_menu, edit_menu, view_menu, window_menu, help_menu}};
}

void add_program_items(shell::MenuBar& bar, std::vector<shell::MenuItem> items) {
    // An empty list must stop here, or the separator added below would land directly behind the
    // one after About.
    if (bar.menus.empty() || items.empty()) return;
    // The insert position is capped at the menu's size, so a menu with one item takes the group at
    // index 1, its end.
    auto& app_items = bar.menus.front().items;
    // After About and its separator.
    auto at = app_items.begin() + std::min<std::ptrdiff_t>(2, std::ssize(app_items));
    // This closes the new group. It grows items and not app_items, so the position taken above
    // stays valid for the insert.
    items.push_back(separator());
    app_items.insert(at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

}  // namespace tessik::app
