#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/image.h"

namespace tessik::shell {

// Standard menu items: each has a fixed action that the backend carries out
// itself; none of them reaches the program or the page. Program items are
// the exception: the program's own commands, never the page's.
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
    // Shows every application again; like Services and Hide Others, a
    // macOS notion that Linux desktops leave out.
    ShowAll,
    Separator,
    // Calls on_chosen on the main thread.
    Program,
};

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Separator;
    std::string title;
    // About only: the name and version the about panel shows.
    std::string about_name;
    std::string about_version;
    // Program only.
    std::function<void()> on_chosen;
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

// --- Menus the page builds ----------------------------------------------

// A key combination that chooses an item. The key is named in a few
// portable words: "A" to "Z", "0" to "9", "F1" to "F24", or one of Space,
// Tab, Enter, Escape, Backspace, Delete, Insert, Home, End, PageUp,
// PageDown, Up, Down, Left, Right, Plus, Minus, Equal, Comma, Period,
// Slash, Backslash, Semicolon, Quote, BracketLeft, BracketRight, Backquote.
struct Accelerator {
    enum Modifier : unsigned { Control = 1, Shift = 2, Alt = 4, Super = 8 };
    unsigned modifiers = 0;
    std::string key;
    bool operator==(const Accelerator&) const = default;
};

// The program's own shortcut of a standard item (Ctrl+Q for Quit, Ctrl+W
// for Close Window, ...); nothing for an item without one.
std::optional<Accelerator> standard_accelerator(MenuItemKind kind);
// Whether the accelerator is one of the program's own. It always acts as
// the program's: a page's menu item that names one shows no shortcut and
// takes no key, so no page keeps the user from quitting or closing.
bool is_program_accelerator(const Accelerator& accelerator);

// An item of a page's menu. Its own items report back by key when chosen;
// standard items carry out their fixed action and report nothing.
struct CustomMenuItem {
    enum class Kind { Action, Check, Submenu, Standard };
    Kind kind = Kind::Action;
    // Reported to the menu's activation handler; Action and Check only.
    std::uint64_t key = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;  // Check only
    std::optional<Accelerator> accelerator;  // never one of the program's own: the page's menu drops those
    std::shared_ptr<const RgbaImage> icon;  // Action and Submenu, optional
    MenuItem standard;                      // Standard only; its title is the text
    std::vector<CustomMenuItem> items;      // Submenu only
};

struct CustomMenu {
    std::vector<CustomMenuItem> items;
};

// Called on the main thread with the key of the item the user chose. A
// check item has already switched its mark by then.
using MenuActivated = std::function<void(std::uint64_t key)>;

}  // namespace tessik::shell
