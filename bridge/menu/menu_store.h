#pragma once

// Everything the menu module keeps between commands: the items the page
// made, the numbers it holds them by, and which menu each window shows.
// One lock guards it all; it is held only while the state is read or
// changed, never while a window works.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/command.h"
#include "bridge/menu/menu_node.h"
#include "bridge/resource_table.h"

namespace tessik::bridge::menu {

struct MenuState {
    explicit MenuState(std::shared_ptr<ResourceTable> resources) : resources(std::move(resources)) {}

    // A new item with a fresh key and, unless the page names it, an id of
    // its own; refused once max_live_items are alive.
    Expected<NodePtr> make(ItemKind kind, std::optional<std::string> id);
    // The number the page holds the item by: the one it got before while
    // that is still open, else a new one.
    ResourceId handle(const NodePtr& node);
    Json descriptor(const NodePtr& node);  // [rid, id, kind]
    Json menu_handle(const NodePtr& node);  // [rid, id], null for no menu
    // The item rid names, which must be of kind when a kind is given.
    Expected<NodePtr> find(ResourceId rid, std::optional<ItemKind> kind) const;

    // Whether a window shows node in its menu bar.
    bool shown(const MenuNode& node) const;
    // The item the user chose, in a menu bar or the last popup.
    NodePtr chosen(std::uint64_t key) const;

    std::shared_ptr<ResourceTable> resources;
    std::shared_ptr<std::atomic<std::size_t>> live = std::make_shared<std::atomic<std::size_t>>(0);
    std::uint64_t next_key = 1;
    // The menu bar each window shows, by window label, when the page set one.
    std::map<std::string, NodePtr> window_menus;
    // What the page last made the application menu.
    NodePtr app_menu;
    // The menu last popped up: its items still report a choice.
    NodePtr popup;
    // The user input that opened each window's last popup, by window label.
    std::map<std::string, std::chrono::steady_clock::time_point> popup_inputs;
    // A redraw of the menu bars is queued and has not read the state yet.
    bool redraw_queued = false;
};

class MenuStore {
public:
    explicit MenuStore(std::shared_ptr<ResourceTable> resources) : m_state(std::move(resources)) {}

    template <class F>
    auto with(F&& change) {
        std::lock_guard lock(m_mutex);
        return change(m_state);
    }

private:
    std::mutex m_mutex;
    MenuState m_state;
};

}  // namespace tessik::bridge::menu
