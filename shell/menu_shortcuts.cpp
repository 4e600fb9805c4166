/*
 * Holds the shortcuts of the standard items in one switch, and recognises a program shortcut by
 * comparing it with the switch's answer for each listed kind.
 */
#include "shell/menu.h"

namespace tessik::shell {

namespace {

// Must name each kind that standard_accelerator gives a shortcut; one left out here would not be
// recognised by is_program_accelerator, and a page's menu could claim it.
constexpr MenuItemKind with_shortcuts[] = {
    MenuItemKind::Quit, MenuItemKind::CloseWindow, MenuItemKind::Undo,      MenuItemKind::Redo,
    MenuItemKind::Cut,  MenuItemKind::Copy,        MenuItemKind::Paste,     MenuItemKind::SelectAll,
    MenuItemKind::ToggleFullScreen,
};

}  // namespace

std::optional<Accelerator> standard_accelerator(MenuItemKind kind) {
    using A = Accelerator;
    switch (kind) {
        case MenuItemKind::Quit: return A{A::Control, "Q"};
        case MenuItemKind::CloseWindow: return A{A::Control, "W"};
        case MenuItemKind::Undo: return A{A::Control, "Z"};
        case MenuItemKind::Redo: return A{A::Control | A::Shift, "Z"};
        case MenuItemKind::Cut: return A{A::Control, "X"};
        case MenuItemKind::Copy: return A{A::Control, "C"};
        case MenuItemKind::Paste: return A{A::Control, "V"};
        case MenuItemKind::SelectAll: return A{A::Control, "A"};
        case MenuItemKind::ToggleFullScreen: return A{0, "F11"};
        case MenuItemKind::About:
        case MenuItemKind::Services:
        case MenuItemKind::Hide:
        case MenuItemKind::HideOthers:
        case MenuItemKind::Minimize:
        case MenuItemKind::Zoom:
        case MenuItemKind::ShowAll:
        case MenuItemKind::Separator:
        case MenuItemKind::Program: return std::nullopt;
    }
    return std::nullopt;
}

bool is_program_accelerator(const Accelerator& accelerator) {
    for (MenuItemKind kind : with_shortcuts) {
        // Modifiers and key must both match exactly: Ctrl+Shift+Q has modifiers 3, not the 1 of
        // Quit, so it stays free for the page.
        if (standard_accelerator(kind) == accelerator) return true;
    }
    return false;
}

}  // namespace tessik::shell
