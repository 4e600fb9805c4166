/*
 * Builds the table of menu commands. A handler typically reads its own arguments, then enters the
 * store, where target finds the item the page names and checks its kind. Reads of a field go
 * through read_item and changes through change_item, which also queues a redraw when a menu bar
 * shows the item. Commands that show a menu leave the store before they call the display
 * functions, since those enter it themselves. The handlers share one Module, whose settings stay
 * fixed once the commands exist.
 */
#include "bridge/menu/menu_module.h"

#include <functional>
#include <vector>

#include "bridge/menu/menu_arguments.h"
#include "bridge/menu/menu_display.h"
#include "bridge/window/window_module.h"

namespace tessik::bridge {

namespace {

using menu::ItemKind;
using menu::MenuState;
using menu::NodePtr;

// The kinds of item a command applies to.
using Kinds = std::vector<ItemKind>;
// target refuses an item whose kind is missing from the list its command passes. A predefined
// item, for example, is in titled but not in switchable, so set_text works on it while set_enabled
// answers an error.
const Kinds menus{ItemKind::Menu, ItemKind::Submenu};
const Kinds titled{ItemKind::Normal, ItemKind::Check, ItemKind::Icon, ItemKind::Submenu, ItemKind::Predefined};
const Kinds switchable{ItemKind::Normal, ItemKind::Check, ItemKind::Icon, ItemKind::Submenu};
// Submenus are left out here: set_accelerator on one answers an error, though its text, icon and
// enabled state can be set.
const Kinds with_shortcut{ItemKind::Normal, ItemKind::Check, ItemKind::Icon};
const Kinds checkable{ItemKind::Check};
const Kinds with_icon{ItemKind::Icon, ItemKind::Submenu};
const Kinds menu_only{ItemKind::Menu};

// What the handlers share. The settings are filled in once by menu_module; the menus themselves
// live in the store and are reached through store->with.
struct Module {
    MenuModuleSettings settings;
    std::shared_ptr<menu::MenuStore> store;

    ImageSources images(const CommandContext& context) const {
        return {*settings.resources, context.shell(), settings.identifier, *settings.images};
    }
    // The result refers to state and context, so it is used within the store->with call that lent
    // the state and is not kept.
    menu::ItemSources sources(MenuState& state, const CommandContext& context) const {
        return {state, context, images(context), settings.channels, settings.app_name};
    }
};

using ModulePtr = std::shared_ptr<const Module>;

// The item a command on one item names by `rid` (and `kind`, when given),
// which must be of a kind the command applies to.
Expected<NodePtr> target(const MenuState& state, const CommandContext& context,
                         const Kinds& applies_to) {
    // Callers run this inside store->with, which lends them the state. A bad rid, a bad kind and
    // an item that cannot be found each answer their own error before the kinds are compared.
    auto rid = context.required<ResourceId>("rid");
    if (!rid) return unexpected(rid.error());
    auto kind = menu::kind_argument(context);
    if (!kind) return unexpected(kind.error());
    auto item = state.find(*rid, *kind);
    if (!item) return unexpected(item.error());
    for (ItemKind applies : applies_to) {
        if ((*item)->kind == applies) return item;
    }
    return fail("`" + context.request().command + "` does not apply to a menu item of kind `" +
                std::string(menu::kind_name((*item)->kind)) + "`");
}

// read runs while the store is held and answers a Json value, so the handler needs nothing from
// the item once the store is released.
CommandResult read_item(const Module& module, CommandContext& context, const Kinds& kinds,
                        const std::function<Json(const menu::MenuNode&)>& read) {
    return module.store->with([&](MenuState& state) -> CommandResult {
        auto item = target(state, context, kinds);
        if (!item) return unexpected(item.error());
        return Payload{read(**item)};
    });
}

// Changes an item, and draws the menu bars again when one shows it.
CommandResult change_item(const Module& module, CommandContext& context, const Kinds& kinds,
                          const std::function<CommandResult(MenuState&, const NodePtr&)>& change) {
    // Set inside the store and acted on after it, because redraw_menu_bars_later enters the store
    // itself and must be called without its lock.
    bool redraw = false;
    auto result = module.store->with([&](MenuState& state) -> CommandResult {
        auto item = target(state, context, kinds);
        if (!item) return unexpected(item.error());
        auto result = change(state, *item);
        // A failed change draws nothing. For commands that add or remove items, the item asked
        // about is the parent, so changing the contents of a shown menu redraws it.
        redraw = result && state.shown(**item);
        return result;
    });
    if (redraw) menu::redraw_menu_bars_later(module.store, context.shell());
    return result;
}

// Makes the handler of a setter that stores one argument unchanged. T is both the type the
// argument is read as and the type of the field, so one body serves set_enabled and set_checked.
// kinds is copied into the handler, which outlives this call.
template <class T>
CommandHandler set_field(const Kinds& kinds, const char* key, T menu::MenuNode::*field,
                         const ModulePtr& module) {
    return [module, kinds, key, field](CommandContext& context) -> CommandResult {
        auto value = context.required<T>(key);
        if (!value) return unexpected(value.error());
        return change_item(*module, context, kinds, [&](MenuState&, const NodePtr& item) {
            (*item).*field = *value;
            return null_result();
        });
    };
}

enum class Place { Start, End, Position };

// append, prepend and insert differ only in where the items go. Only insert reads `position`; for
// prepend it stays 0.
CommandHandler add_items(Place place, const ModulePtr& module) {
    return [module, place](CommandContext& context) -> CommandResult {
        auto list = context.required<Json>("items");
        if (!list) return unexpected(list.error());
        std::size_t position = 0;
        if (place == Place::Position) {
            auto given = context.required<std::size_t>("position");
            if (!given) return unexpected(given.error());
            position = *given;
        }
        return change_item(*module, context, menus, [&](MenuState& state, const NodePtr& parent) -> CommandResult {
            auto sources = module->sources(state, context);
            // The whole list is made before any of it is placed, so an entry that fails leaves the
            // parent as it was.
            auto items = menu::items_from_list(*list, "items", sources);
            if (!items) return unexpected(items.error());
            // The end is looked up while the store is held, so appended items follow whatever is
            // there by then. With three children, append inserts at 3, prepend at 0, and insert
            // with position 2 puts the items before the third child.
            const std::size_t at = place == Place::End ? parent->children.size() : position;
            if (auto status = menu::insert_items(parent, at, *items); !status) return unexpected(status.error());
            return null_result();
        });
    };
}

// Settles the kind, the presence of options and the handler before entering the store, then makes
// the item and answers its handle. Only a Menu may come without options.
CommandResult make_item(const Module& module, CommandContext& context) {
    auto kind_text = context.required<std::string>("kind");
    if (!kind_text) return unexpected(kind_text.error());
    auto kind = menu::kind_named(*kind_text);
    if (!kind) return fail("invalid args `kind` for command `new`: unknown menu item kind \"" + *kind_text + "\"");
    auto options = context.optional<Json>("options");
    if (!options) return unexpected(options.error());
    if (!*options && *kind != ItemKind::Menu) return fail("command new missing required key options");
    std::optional<Channel> handler;
    // from_argument is called only when a handler was given; otherwise the item is made without a
    // channel.
    if (auto given = context.optional<Json>("handler"); !given) {
        return unexpected(given.error());
    } else if (*given) {
        auto channel = Channel::from_argument(context, "handler", module.settings.channels);
        if (!channel) return unexpected(channel.error());
        handler = std::move(*channel);
    }
    return module.store->with([&](MenuState& state) -> CommandResult {
        auto sources = module.sources(state, context);
        // Only a Menu can get here without options, and a JSON null then stands in their place.
        auto item = menu::item_from_options(*kind, options->value_or(nullptr), "options", std::move(handler), sources);
        if (!item) return unexpected(item.error());
        return Payload{state.menu_handle(*item)};
    });
}

// A page-owned copy of the standard menu, its items the predefined ones.
CommandResult make_default_menu(const Module& module) {
    // Built from the inside out: each submenu is filled before it joins the others, and the bar
    // takes them all in one insert. The handle is made last, so a failure on the way answers its
    // error and no handle. Submenus keep the ids of the standard menu, while the bar and the
    // predefined items are made without one.
    return module.store->with([&](MenuState& state) -> CommandResult {
        auto bar = state.make(ItemKind::Menu, std::nullopt);
        if (!bar) return unexpected(bar.error());
        std::vector<NodePtr> submenus;
        for (const auto& submenu : module.settings.default_menu.menus) {
            auto made = state.make(ItemKind::Submenu, submenu.id);
            if (!made) return unexpected(made.error());
            (*made)->text = submenu.title;
            std::vector<NodePtr> items;
            for (const auto& standard : submenu.items) {
                auto item = state.make(ItemKind::Predefined, std::nullopt);
                if (!item) return unexpected(item.error());
                (*item)->standard = standard;
                (*item)->text = standard.title;
                items.push_back(std::move(*item));
            }
            if (auto status = menu::insert_items(*made, 0, items); !status) return unexpected(status.error());
            submenus.push_back(std::move(*made));
        }
        if (auto status = menu::insert_items(*bar, 0, submenus); !status) return unexpected(status.error());
        return Payload{state.menu_handle(*bar)};
    });
}

// The arguments are settled before anything is shown. The store is released once target has
// answered, as show_as_popup enters it again; the shared pointer keeps the menu alive between the
// two.
CommandResult popup(const Module& module, CommandContext& context) {
    auto shown = module.store->with([&](MenuState& state) { return target(state, context, menus); });
    if (!shown) return unexpected(shown.error());
    auto window = target_window(context, "window");
    if (!window) return unexpected(window.error());
    auto at = menu::popup_position_argument(context);
    if (!at) return unexpected(at.error());
    std::optional<shell::LogicalPosition> position;
    if (*at) {
        position = (*at)->position;
        // A physical position becomes a logical one through the window's own scale factor: (300,
        // 150) at a scale of 2 turns into (150, 75). Without a position in the arguments, the
        // optional stays empty and is passed on so.
        if ((*at)->physical) {
            auto scale = (*window)->scale_factor();
            if (!scale) return unexpected(scale.error());
            position->x /= *scale;
            position->y /= *scale;
        }
    }
    if (auto status = menu::show_as_popup(module.store, context.shell(), **window, *shown, position); !status) {
        return unexpected(status.error());
    }
    return null_result();
}

// Takes a Menu only: target refuses a submenu here, which popup would accept. The answer is the
// handle of the menu this window had from the page before.
CommandResult set_as_window_menu(const Module& module, CommandContext& context) {
    auto bar = module.store->with([&](MenuState& state) { return target(state, context, menu_only); });
    if (!bar) return unexpected(bar.error());
    auto window = target_window(context, "window");
    if (!window) return unexpected(window.error());
    auto previous = menu::show_as_menu_bar(module.store, context.shell(), **window, *bar);
    if (!previous) return unexpected(previous.error());
    return Payload{std::move(*previous)};
}

CommandResult set_as_app_menu(const Module& module, CommandContext& context) {
    auto bar = module.store->with([&](MenuState& state) { return target(state, context, menu_only); });
    if (!bar) return unexpected(bar.error());
    // Each window gets the bar in turn, and the handles of their earlier menus are not passed on.
    // The first window that refuses ends the command before app_menu is changed.
    for (shell::Window* window : context.shell().windows()) {
        auto shown = menu::show_as_menu_bar(module.store, context.shell(), *window, *bar);
        if (!shown) return unexpected(shown.error());
    }
    // The answer is the menu app_menu held until now, which can differ from what a window showed
    // if set_as_window_menu gave that window another one.
    return module.store->with([&](MenuState& state) -> CommandResult {
        return Payload{state.menu_handle(std::exchange(state.app_menu, *bar))};
    });
}

// The commands exist so that the page gets this explanation as their error. The name is copied
// into the handler, which outlives the call.
CommandHandler macos_only(const std::string& name) {
    return [name](CommandContext&) -> CommandResult {
        return fail("`" + name + "` gives a submenu a role of the macOS menu bar and is not available on Linux");
    };
}

}  // namespace

Plugin menu_module(MenuModuleSettings settings) {
    auto module = std::make_shared<Module>();
    // The store takes its resources from settings before the next line moves them away; swapped,
    // it would be given a null pointer.
    module->store = std::make_shared<menu::MenuStore>(settings.resources);
    module->settings = std::move(settings);
    ModulePtr shared = module;

    Plugin plugin;
    plugin.name = "menu";
    auto& commands = plugin.commands;
    commands["new"] = [shared](CommandContext& context) { return make_item(*shared, context); };
    commands["create_default"] = [shared](CommandContext&) { return make_default_menu(*shared); };
    commands["append"] = add_items(Place::End, shared);
    commands["prepend"] = add_items(Place::Start, shared);
    commands["insert"] = add_items(Place::Position, shared);
    commands["remove"] = [shared](CommandContext& context) -> CommandResult {
        auto reference = context.required<Json>("item");
        if (!reference) return unexpected(reference.error());
        return change_item(*shared, context, menus, [&](MenuState& state, const NodePtr& parent) -> CommandResult {
            // The reference is resolved in the same hold of the store as the removal, so no other
            // command can move the item in between.
            auto item = menu::item_reference(*reference, "item", state, context);
            if (!item) return unexpected(item.error());
            // One place is removed: an item that stands twice in this menu keeps its later one. An
            // item that sits deeper, in a submenu, does not count as being in this menu.
            if (!menu::remove_item(parent, **item)) return fail("the item is not in this menu");
            return null_result();
        });
    };
    commands["remove_at"] = [shared](CommandContext& context) -> CommandResult {
        auto position = context.required<std::size_t>("position");
        if (!position) return unexpected(position.error());
        return change_item(*shared, context, menus, [&](MenuState& state, const NodePtr& parent) -> CommandResult {
            // A position past the end is no error: remove_at gives null and so does the command. A
            // removed item is described while the store is still held.
            auto removed = menu::remove_at(parent, *position);
            return Payload{removed ? state.descriptor(removed) : Json(nullptr)};
        });
    };
    commands["items"] = [shared](CommandContext& context) -> CommandResult {
        return shared->store->with([&](MenuState& state) -> CommandResult {
            auto parent = target(state, context, menus);
            if (!parent) return unexpected(parent.error());
            // Only the direct children, in menu order; the items of a submenu are asked for by a
            // command on that submenu.
            Json items = Json::array();
            for (const auto& child : (*parent)->children) items.push_back(state.descriptor(child));
            return Payload{std::move(items)};
        });
    };
    commands["get"] = [shared](CommandContext& context) -> CommandResult {
        auto id = context.required<std::string>("id");
        if (!id) return unexpected(id.error());
        return shared->store->with([&](MenuState& state) -> CommandResult {
            auto parent = target(state, context, menus);
            if (!parent) return unexpected(parent.error());
            // Nested items are searched too, and an id that is not found answers null rather than
            // an error.
            auto found = menu::find_by_id(**parent, *id);
            return Payload{found ? state.descriptor(found) : Json(nullptr)};
        });
    };
    // The display functions must be called on the main thread, so the commands that show a menu
    // are bound to it.
    commands["popup"] = Command([shared](CommandContext& context) { return popup(*shared, context); },
                                RunsOn::MainThread);
    commands["set_as_window_menu"] = Command(
        [shared](CommandContext& context) { return set_as_window_menu(*shared, context); }, RunsOn::MainThread);
    commands["set_as_app_menu"] = Command(
        [shared](CommandContext& context) { return set_as_app_menu(*shared, context); }, RunsOn::MainThread);

    commands["text"] = [shared](CommandContext& context) {
        return read_item(*shared, context, titled, [](const menu::MenuNode& item) { return Json(item.text); });
    };
    commands["set_text"] = [shared](CommandContext& context) -> CommandResult {
        auto text = menu::text_argument(context, "text");
        if (!text) return unexpected(text.error());
        // A predefined item can be renamed too, since render_item puts its text over the standard
        // title.
        return change_item(*shared, context, titled, [&](MenuState&, const NodePtr& item) {
            item->text = *text;
            return null_result();
        });
    };
    commands["is_enabled"] = [shared](CommandContext& context) {
        return read_item(*shared, context, switchable, [](const menu::MenuNode& item) { return Json(item.enabled); });
    };
    commands["set_enabled"] = set_field(switchable, "enabled", &menu::MenuNode::enabled, shared);
    commands["is_checked"] = [shared](CommandContext& context) {
        return read_item(*shared, context, checkable,
                         [](const menu::MenuNode& item) { return Json(item.checked); });
    };
    // Sets the mark outright, where a choice by the user flips it in on_choice.
    commands["set_checked"] = set_field(checkable, "checked", &menu::MenuNode::checked, shared);
    commands["set_accelerator"] = [shared](CommandContext& context) -> CommandResult {
        auto accelerator = menu::accelerator_argument(context);
        if (!accelerator) return unexpected(accelerator.error());
        // A shortcut that belongs to the program is stored like any other, but render_item leaves
        // it out of what the window gets.
        return change_item(*shared, context, with_shortcut, [&](MenuState&, const NodePtr& item) {
            item->accelerator = *accelerator;
            return null_result();
        });
    };
    commands["set_icon"] = [shared](CommandContext& context) -> CommandResult {
        // The icon is read before the store is entered, so the store is not held meanwhile.
        auto icon = menu::icon_argument(context, shared->images(context));
        if (!icon) return unexpected(icon.error());
        return change_item(*shared, context, with_icon, [&](MenuState&, const NodePtr& item) {
            item->icon = *icon;
            return null_result();
        });
    };
    for (const char* name : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
        commands[name] = macos_only(name);
    }
    return plugin;
}

}  // namespace tessik::bridge
