/*
 * Keeps menu trees in shape and turns them into what the shell draws. Menus own their children
 * through shared pointers, and children point back weakly, so an item can stand in several places
 * at once without a cycle of ownership. insert_items and the two removing functions change both
 * directions together. The back links lead an insertion to the outermost menus, whose limits it
 * must respect. Searches and rendering walk downwards and count on insert_items refusing cycles.
 */
#include "bridge/menu/menu_node.h"

#include <algorithm>
#include <deque>
#include <set>

namespace tessik::bridge::menu {

namespace {

// Read in both directions, by kind_name and kind_named, so each name must stay unique.
constexpr std::pair<ItemKind, std::string_view> kind_names[] = {
    {ItemKind::Menu, "Menu"},       {ItemKind::Normal, "MenuItem"}, {ItemKind::Check, "Check"},
    {ItemKind::Icon, "Icon"},       {ItemKind::Submenu, "Submenu"}, {ItemKind::Predefined, "Predefined"},
};

// Items below node, nested ones counted; past budget it stops counting, so
// a tree far too large costs no more than one just too large.
std::size_t count_items(const MenuNode& node, std::size_t budget) {
    // With a budget of 3 and five plain children, the count stops at 4, which is enough to show
    // the excess. A nested call gets what is left of the budget, and the check before it keeps
    // that subtraction from going below zero.
    std::size_t count = 0;
    for (const auto& child : node.children) {
        if (++count > budget) return count;
        count += count_items(*child, budget - count);
        if (count > budget) return count;
    }
    return count;
}

// Only submenus add a level: a Menu holding a submenu that holds another has depth 2, and plain
// items add nothing.
std::size_t submenu_depth(const MenuNode& node) {
    std::size_t deepest = 0;
    for (const auto& child : node.children) deepest = std::max(deepest, submenu_depth(*child));
    return deepest + (node.kind == ItemKind::Submenu ? 1 : 0);
}

// Erases one link only, because an item placed twice in the same menu has two and still needs the
// other. Links to menus that are gone are swept out on the way.
void forget_parent(MenuNode& item, const MenuNode& parent) {
    auto& parents = item.parents;
    std::erase_if(parents, [](const std::weak_ptr<MenuNode>& held) { return held.expired(); });
    auto found = std::find_if(parents.begin(), parents.end(),
                              [&](const std::weak_ptr<MenuNode>& held) { return held.lock().get() == &parent; });
    if (found != parents.end()) parents.erase(found);
}

// The trees node belongs to: itself when no menu holds it, else the
// outermost menus above it.
std::vector<const MenuNode*> outermost(const NodePtr& node) {
    std::vector<const MenuNode*> tops;
    std::set<const MenuNode*> seen;
    std::vector<NodePtr> pending{node};
    while (!pending.empty()) {
        NodePtr current = std::move(pending.back());
        pending.pop_back();
        // Two paths can lead up to the same menu, which is then handled once.
        if (!seen.insert(current.get()).second) continue;
        bool held = false;
        for (const auto& weak : current->parents) {
            if (auto parent = weak.lock()) {
                held = true;
                pending.push_back(std::move(parent));
            }
        }
        if (!held) tops.push_back(current.get());
    }
    return tops;
}

shell::CustomMenuItem render_item(const MenuNode& node) {
    using Kind = shell::CustomMenuItem::Kind;
    shell::CustomMenuItem item;
    item.key = node.key;
    item.text = node.text;
    item.enabled = node.enabled;
    // The item keeps its label; the program keeps its shortcuts.
    if (node.accelerator && !shell::is_program_accelerator(*node.accelerator)) item.accelerator = node.accelerator;
    item.icon = node.icon;
    switch (node.kind) {
        case ItemKind::Menu:
        case ItemKind::Normal:
        case ItemKind::Icon: item.kind = Kind::Action; break;
        case ItemKind::Check:
            item.kind = Kind::Check;
            item.checked = node.checked;
            break;
        case ItemKind::Submenu:
            item.kind = Kind::Submenu;
            for (const auto& child : node.children) item.items.push_back(render_item(*child));
            break;
        case ItemKind::Predefined:
            item.kind = Kind::Standard;
            item.standard = node.standard;
            // Must follow the line above, which would otherwise overwrite the item's own text with
            // the standard title.
            item.standard.title = node.text;
            break;
    }
    return item;
}

}  // namespace

std::string_view kind_name(ItemKind kind) {
    for (const auto& [value, name] : kind_names) {
        if (value == kind) return name;
    }
    return {};
}

std::optional<ItemKind> kind_named(std::string_view name) {
    for (const auto& [value, text] : kind_names) {
        if (text == name) return value;
    }
    return std::nullopt;
}

bool holds_items(ItemKind kind) { return kind == ItemKind::Menu || kind == ItemKind::Submenu; }

// The counter is shared by pointer, so a node can still count itself out in its destructor when
// whoever made it is gone.
MenuNode::MenuNode(ItemKind kind, std::uint64_t key, std::shared_ptr<std::atomic<std::size_t>> live)
    : kind(kind), key(key), m_live(std::move(live)) {
    ++*m_live;
}

MenuNode::~MenuNode() { --*m_live; }

// A node contains itself, which is how insert_items also refuses to place a submenu directly in
// itself.
bool contains(const MenuNode& root, const MenuNode& node) {
    if (&root == &node) return true;
    return std::any_of(root.children.begin(), root.children.end(),
                       [&](const NodePtr& child) { return contains(*child, node); });
}

// Searches level by level, so with a repeated id the item nearest the top wins, and the first in
// menu order within one menu. The root itself is not compared.
NodePtr find_by_id(const MenuNode& root, std::string_view id) {
    std::deque<const MenuNode*> pending{&root};
    while (!pending.empty()) {
        const MenuNode* menu = pending.front();
        pending.pop_front();
        for (const auto& child : menu->children) {
            if (child->id == id) return child;
            pending.push_back(child.get());
        }
    }
    return nullptr;
}

NodePtr find_by_key(const NodePtr& root, std::uint64_t key) {
    if (root->key == key) return root;
    for (const auto& child : root->children) {
        if (auto found = find_by_key(child, key)) return found;
    }
    return nullptr;
}

Status check_limits(const MenuNode& node) {
    // Counted first, so submenu_depth only walks trees within the item limit.
    if (count_items(node, max_menu_items) > max_menu_items) {
        return fail("a menu may hold at most " + std::to_string(max_menu_items) + " items, nested ones counted");
    }
    if (submenu_depth(node) > max_menu_depth) {
        return fail("submenus may be nested at most " + std::to_string(max_menu_depth) + " deep");
    }
    return {};
}

Status insert_items(const NodePtr& parent, std::size_t position, const std::vector<NodePtr>& items) {
    // A position equal to the size is allowed and appends: with three items, 3 is valid and 4 is
    // refused.
    if (position > parent->children.size()) {
        return fail("position " + std::to_string(position) + " is past the end of the menu's " +
                    std::to_string(parent->children.size()) + " items");
    }
    for (const auto& item : items) {
        if (item->kind == ItemKind::Menu) return fail("a menu cannot be an item of another menu; use a submenu");
        if (contains(*item, *parent)) return fail("a menu cannot be placed inside itself");
    }
    auto& children = parent->children;
    const auto at = children.begin() + static_cast<std::ptrdiff_t>(position);
    children.insert(at, items.begin(), items.end());
    // The items are placed first and measured after, since a tree may hold parent in several
    // places and then grows by the items once for each. If any outermost menu goes over a limit,
    // the insertion is undone.
    for (const MenuNode* top : outermost(parent)) {
        if (auto status = check_limits(*top); !status) {
            // Found again from the position, because the insertion may have moved the vector's
            // storage and left the earlier iterator invalid.
            const auto from = children.begin() + static_cast<std::ptrdiff_t>(position);
            children.erase(from, from + static_cast<std::ptrdiff_t>(items.size()));
            return status;
        }
    }
    // Linked only after the limits hold, so a refused insertion leaves no links. An item listed
    // twice gets two, one for each place.
    for (const auto& item : items) item->parents.push_back(parent);
    return {};
}

NodePtr remove_at(const NodePtr& parent, std::size_t position) {
    auto& children = parent->children;
    if (position >= children.size()) return nullptr;
    // Copied before the erase, so the item outlives its place in the menu and can be returned.
    NodePtr item = children[position];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(position));
    forget_parent(*item, *parent);
    return item;
}

// Compares by identity, not by id, and takes out the first place where the item stands.
bool remove_item(const NodePtr& parent, const MenuNode& item) {
    auto& children = parent->children;
    auto found = std::find_if(children.begin(), children.end(), [&](const NodePtr& child) { return child.get() == &item; });
    if (found == children.end()) return false;
    remove_at(parent, static_cast<std::size_t>(found - children.begin()));
    return true;
}

// Draws only what is in the menu: the root's own text, icon and kind are left out, so a submenu
// shown as a popup appears as its items.
shell::CustomMenu render(const MenuNode& menu) {
    shell::CustomMenu rendered;
    for (const auto& child : menu.children) rendered.items.push_back(render_item(*child));
    return rendered;
}

}  // namespace tessik::bridge::menu
