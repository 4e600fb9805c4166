#pragma once

// How the page's menus reach the windows, on the main thread: as a
// window's menu bar (kept there until the page sets another, through
// reloads and navigations alike), as a popup, and back as the user's
// choice, which goes to the chosen item's channel as its id.

#include <memory>
#include <optional>

#include "bridge/menu/menu_store.h"
#include "shell/shell.h"

namespace tessik::bridge::menu {

// Main thread. The menu bar the page set on the window before, as
// [rid, id], or null when the window showed the standard one.
Expected<Json> show_as_menu_bar(const std::shared_ptr<MenuStore>& store, shell::Shell& shell, shell::Window& window,
                                const NodePtr& menu);

// Main thread.
Status show_as_popup(const std::shared_ptr<MenuStore>& store, shell::Shell& shell, shell::Window& window,
                     const NodePtr& menu, std::optional<shell::LogicalPosition> at);

// Any thread, without the store's lock: after a change to what a menu bar
// shows, every menu bar of the page's is drawn again from the store.
void redraw_menu_bars_later(const std::shared_ptr<MenuStore>& store, shell::Shell& shell);

}  // namespace tessik::bridge::menu
