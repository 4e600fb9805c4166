#pragma once

#include <string>
#include <vector>

namespace tessik::shell {

// Standard menu items: each has a fixed action that the backend carries out
// itself; none of them reaches the program or the page.
enum class MenuItemKind {
    About,
    Services,
    Hide,
    HideOthers,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Zoom,
    Separator,
};

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Separator;
    std::string title;
    // About only: the name and version the about panel shows.
    std::string about_name;
    std::string about_version;
};

enum class MenuRole { None, Window, Help };

struct Submenu {
    std::string title;
    std::string id;
    MenuRole role = MenuRole::None;
    std::vector<MenuItem> items;
};

struct MenuBar {
    std::vector<Submenu> menus;
};

}  // namespace tessik::shell
