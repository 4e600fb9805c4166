#pragma once

// The page's menus as the program holds them: trees of items, each
// reachable by the resource id the page holds and by the key the shell
// reports when the user chooses it. An item may sit in several menus at
// once, as a page may share one separator or one Copy item; no item may
// end up inside itself. Callers hold the menu store's lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "bridge/channels/channel.h"
#include "bridge/resource_table.h"
#include "shell/menu.h"

namespace tessik::bridge::menu {

enum class ItemKind { Menu, Normal, Check, Icon, Submenu, Predefined };

// The names the page's client library gives the kinds: "Menu", "MenuItem",
// "Check", "Icon", "Submenu", "Predefined".
std::string_view kind_name(ItemKind kind);
std::optional<ItemKind> kind_named(std::string_view name);
// Menus and submenus hold items.
bool holds_items(ItemKind kind);

// Far beyond any menu a person reads, and a page cannot make the shell
// build widgets without end.
inline constexpr std::size_t max_menu_depth = 8;     // submenus within one another
inline constexpr std::size_t max_menu_items = 1000;  // items in one menu, nested ones counted
inline constexpr std::size_t max_live_items = 10000;  // items the page holds at once
inline constexpr std::size_t max_text_bytes = 1024;
inline constexpr std::uint64_t max_icon_pixels = 1024 * 1024;
// A menu shows an icon 16 pixels high; kept at up to four times that, it
// stays sharp at every scale a window takes, and a thousand icons of any
// file size take a few megabytes.
inline constexpr std::uint32_t max_icon_side = 16 * 4;

struct MenuNode {
    MenuNode(ItemKind kind, std::uint64_t key, std::shared_ptr<std::atomic<std::size_t>> live);
    ~MenuNode();
    MenuNode(const MenuNode&) = delete;
    MenuNode& operator=(const MenuNode&) = delete;

    const ItemKind kind;
    // Unique among all items ever made; what the shell reports back.
    const std::uint64_t key;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<shell::Accelerator> accelerator;
    std::shared_ptr<const shell::RgbaImage> icon;
    shell::MenuItem standard;  // Predefined only
    // Where the item's id goes when the user chooses it.
    std::optional<Channel> handler;
    std::vector<std::shared_ptr<MenuNode>> children;
    // Every menu that holds the item, once per place; some may be gone.
    std::vector<std::weak_ptr<MenuNode>> parents;
    // The id the page last got for the item; 0 before it got one.
    ResourceId rid = 0;

private:
    std::shared_ptr<std::atomic<std::size_t>> m_live;
};

using NodePtr = std::shared_ptr<MenuNode>;

// Whether node is root or sits anywhere inside it.
bool contains(const MenuNode& root, const MenuNode& node);
// Breadth first, so a menu's own item wins over a nested one of the same id.
NodePtr find_by_id(const MenuNode& root, std::string_view id);
NodePtr find_by_key(const NodePtr& root, std::uint64_t key);

// Items are placed at position among parent's items, or refused with
// nothing changed: an item that is a menu, one that would contain itself,
// or a tree that would grow past max_menu_items or max_menu_depth.
Status insert_items(const NodePtr& parent, std::size_t position, const std::vector<NodePtr>& items);
NodePtr remove_at(const NodePtr& parent, std::size_t position);
// false when item is not one of parent's own items.
bool remove_item(const NodePtr& parent, const MenuNode& item);

// Whether a tree stays within the limits, counted from node down.
Status check_limits(const MenuNode& node);

shell::CustomMenu render(const MenuNode& menu);

}  // namespace tessik::bridge::menu
