/*
 * Puts the page's menus on windows and sends the user's choices back to the page. The store keeps
 * the menu trees; what a window shows is rendered inside store->with and handed over after the
 * store is released. A choice comes back as a key that is looked up in the store again. When it
 * switches a check item that a menu bar shows, the bars are redrawn in one queued pass.
 */
#include "bridge/menu/menu_display.h"

#include <chrono>
#include <utility>
#include <vector>

#include "bridge/menu/popup_rule.h"

namespace tessik::bridge::menu {

namespace {

// The store is held weakly, so a menu still on a window does not keep it alive, and a choice made
// after it is gone does nothing.
shell::MenuActivated on_choice(const std::shared_ptr<MenuStore>& store, shell::Shell& shell) {
    return [weak = std::weak_ptr<MenuStore>(store), &shell](std::uint64_t key) {
        auto store = weak.lock();
        if (!store) return;
        struct Choice {
            std::optional<Channel> handler;
            std::string id;
            bool redraw = false;
        };
        // What is needed from the item is copied out here, so that sending it and queueing the
        // redraw, which enters the store itself, happen after the store is released.
        auto choice = store->with([&](MenuState& state) -> std::optional<Choice> {
            auto item = state.chosen(key);
            if (!item) return std::nullopt;
            // The window switched the mark it shows; every other place the
            // item appears follows.
            if (item->kind == ItemKind::Check) item->checked = !item->checked;
            return Choice{item->handler, item->id, item->kind == ItemKind::Check && state.shown(*item)};
        });
        if (!choice) return;
        if (choice->redraw) redraw_menu_bars_later(store, shell);
        if (choice->handler) choice->handler->send(Payload{Json(choice->id)});
    };
}

}  // namespace

Expected<Json> show_as_menu_bar(const std::shared_ptr<MenuStore>& store, shell::Shell& shell, shell::Window& window,
                                const NodePtr& menu) {
    const std::string label = window.label();
    auto swap = store->with([&](MenuState& state) {
        auto& shown = state.window_menus[label];
        return std::pair{std::exchange(shown, menu), render(*menu)};
    });
    const NodePtr previous = std::move(swap.first);
    if (auto status = window.set_menu_bar(swap.second, on_choice(store, shell)); !status) {
        // A refused bar puts the old entry back. For a window that had none, the indexing above
        // made a new entry, which is erased because a redraw dereferences each menu in the map.
        store->with([&](MenuState& state) {
            if (previous) {
                state.window_menus[label] = previous;
            } else {
                state.window_menus.erase(label);
            }
        });
        return unexpected(status.error());
    }
    return store->with([&](MenuState& state) { return state.menu_handle(previous); });
}

Status show_as_popup(const std::shared_ptr<MenuStore>& store, shell::Shell& shell, shell::Window& window,
                     const NodePtr& menu, std::optional<shell::LogicalPosition> at) {
    const auto input = window.last_user_input();
    auto rendered = store->with([&](MenuState& state) -> Expected<shell::CustomMenu> {
        const auto used = state.popup_inputs.find(window.label());
        const auto used_input = used == state.popup_inputs.end() ? std::nullopt : std::optional(used->second);
        if (auto allowed = popup_allowed(input, used_input, std::chrono::steady_clock::now()); !allowed) {
            return unexpected(allowed.error());
        }
        // The input is noted as used before the popup opens, so the next request for this window
        // is judged against it.
        state.popup_inputs[window.label()] = *input;
        state.popup = menu;
        return render(*menu);
    });
    if (!rendered) return unexpected(rendered.error());
    return window.popup_menu(*rendered, at, on_choice(store, shell));
}

void redraw_menu_bars_later(const std::shared_ptr<MenuStore>& store, shell::Shell& shell) {
    // One redraw reads the latest state, so changes made while it waits
    // need no redraw of their own.
    const bool queue = store->with([](MenuState& state) { return !std::exchange(state.redraw_queued, true); });
    if (!queue) return;
    shell.dispatch([weak = std::weak_ptr<MenuStore>(store), &shell] {
        auto store = weak.lock();
        if (!store) return;
        auto menus = store->with([](MenuState& state) {
            // Cleared in the same hold that renders, so a change made after it queues a redraw of
            // its own.
            state.redraw_queued = false;
            std::vector<std::pair<std::string, shell::CustomMenu>> menus;
            for (const auto& [label, menu] : state.window_menus) menus.emplace_back(label, render(*menu));
            return menus;
        });
        for (const auto& [label, menu] : menus) {
            // A window that is gone by now is passed over, and one that refuses its bar does not
            // stop the others.
            if (shell::Window* window = shell.window(label)) (void)window->set_menu_bar(menu, on_choice(store, shell));
        }
    });
}

}  // namespace tessik::bridge::menu
