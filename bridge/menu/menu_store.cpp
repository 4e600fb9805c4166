/*
 * Makes menu items, gives them the resource ids the page holds them by, and finds them again by id
 * or by key. A node from make has no resource id until handle first adds it to the table, directly
 * or through descriptor or menu_handle, so find can reach it only after that.
 */
#include "bridge/menu/menu_store.h"

namespace tessik::bridge::menu {

Expected<NodePtr> MenuState::make(ItemKind kind, std::optional<std::string> id) {
    if (*live >= max_live_items) {
        return fail("a page may hold at most " + std::to_string(max_live_items) + " menu items at once");
    }
    auto node = std::make_shared<MenuNode>(kind, next_key++, live);
    // Ids the program makes up are plain numbers, as the page's client
    // library expects of a menu it did not name.
    node->id = id ? std::move(*id) : std::to_string(node->key);
    return node;
}

ResourceId MenuState::handle(const NodePtr& node) {
    // A remembered id may have been closed since, so the table is asked too. Comparing the nodes
    // keeps an id that no longer stands for this one from being handed out.
    if (node->rid != 0 && resources->get<MenuNode>(node->rid) == node) return node->rid;
    node->rid = resources->add(node);
    return node->rid;
}

Json MenuState::descriptor(const NodePtr& node) { return Json::array({handle(node), node->id, std::string(kind_name(node->kind))}); }

Json MenuState::menu_handle(const NodePtr& node) {
    if (!node) return nullptr;
    return Json::array({handle(node), node->id});
}

Expected<NodePtr> MenuState::find(ResourceId rid, std::optional<ItemKind> kind) const {
    auto node = resources->get<MenuNode>(rid);
    if (!node) return fail("no menu or menu item with resource id " + std::to_string(rid));
    if (kind && node->kind != *kind) {
        return fail("the menu item with resource id " + std::to_string(rid) + " is of kind `" +
                    std::string(kind_name(node->kind)) + "`, not `" + std::string(kind_name(*kind)) + "`");
    }
    return node;
}

bool MenuState::shown(const MenuNode& node) const {
    // Entries are dereferenced unchecked, so a window without a menu must have no entry rather
    // than a null one.
    for (const auto& [label, menu] : window_menus) {
        if (contains(*menu, node)) return true;
    }
    return false;
}

NodePtr MenuState::chosen(std::uint64_t key) const {
    for (const auto& [label, menu] : window_menus) {
        if (auto node = find_by_key(menu, key)) return node;
    }
    return popup ? find_by_key(popup, key) : nullptr;
}

}  // namespace tessik::bridge::menu
