/*
 * Turns the portable menu description into a GMenu model that GTK shows as the menu bar, and
 * supplies the actions behind its items. An entry of the model holds an action's name, not a
 * callback: "app." names resolve on the application and "win." names on a window, so one bar can
 * serve several windows. install_menu_bar registers Hide, About and the program's items with the
 * application; add_window_actions registers editing and window-state actions with the window it is
 * given. standard_action ties the two together, so its names must match the registered ones, less
 * the prefix.
 */
#include "shell/accelerator_key.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// The pair belongs to the signal connection made in install_menu_bar, so it is only borrowed here.
void show_about(GSimpleAction*, GVariant*, gpointer data) {
    glib::guarded("the About panel", [data] {
        auto* about = static_cast<std::pair<std::string, std::string>*>(data);
        show_about_panel(about->first, about->second);
    });
}

void run_program_item(GSimpleAction*, GVariant*, gpointer data) {
    glib::guarded("a menu item", [data] { (*static_cast<std::function<void()>*>(data))(); });
}

// The item's action, "app.program-<n>", carrying its callback.
std::string add_program_action(GApplication* application, const MenuItem& item, int number) {
    // The map takes the bare name and the menu model the prefixed one: number 3 registers
    // "program-3" and returns "app.program-3".
    std::string name = "program-" + std::to_string(number);
    glib::Owned<GSimpleAction> action{g_simple_action_new(name.c_str(), nullptr)};
    // The connection owns this heap copy of the callback and deletes it when the handler goes, so
    // the action does not depend on the MenuItem staying alive.
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(run_program_item), new std::function<void()>(item.on_chosen),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
    // The map takes its own reference, which keeps the action alive after the local one is
    // dropped. An action already registered under the same name is replaced.
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
    return "app." + name;
}

// Each window's result is dropped, so one that reports a failure does not keep the rest from being
// hidden.
void hide_all(GSimpleAction*, GVariant*, gpointer data) {
    glib::guarded("Hide", [data] {
        for (Window* window : static_cast<GtkShell*>(data)->windows()) (void)window->hide();
    });
}

// Runs a window action's work on the window the action belongs to.
template <class F>
void on_window(gpointer data, F&& work) {
    // The cast relies on data being the GtkWindowImpl that add_window_actions registered.
    glib::guarded("a window action", [&] { work(*static_cast<GtkWindowImpl*>(data)); });
}

void edit(gpointer data, EditCommand command) {
    on_window(data, [command](GtkWindowImpl& window) { window.execute_editing_command(command); });
}

}  // namespace

// An empty result tells the caller to leave the item out. The page menus use these names too and
// cut the prefix off as four characters, so a prefix of another length would break them.
std::optional<StandardAction> standard_action(MenuItemKind kind) {
    const char* action = nullptr;
    switch (kind) {
        case MenuItemKind::About: action = "app.about"; break;
        case MenuItemKind::Hide: action = "app.hide"; break;
        case MenuItemKind::Quit: action = "app.quit"; break;
        case MenuItemKind::CloseWindow: action = "win.close"; break;
        case MenuItemKind::Undo: action = "win.undo"; break;
        case MenuItemKind::Redo: action = "win.redo"; break;
        case MenuItemKind::Cut: action = "win.cut"; break;
        case MenuItemKind::Copy: action = "win.copy"; break;
        case MenuItemKind::Paste: action = "win.paste"; break;
        case MenuItemKind::SelectAll: action = "win.select-all"; break;
        case MenuItemKind::ToggleFullScreen: action = "win.toggle-fullscreen"; break;
        case MenuItemKind::Minimize: action = "win.minimize"; break;
        case MenuItemKind::Zoom: action = "win.zoom"; break;
        // Services, Hide Others and Show All have no counterpart on a Linux
        // desktop.
        case MenuItemKind::Services:
        case MenuItemKind::HideOthers:
        case MenuItemKind::ShowAll:
        case MenuItemKind::Separator:
        // Each program item gets an action of its own when installed.
        case MenuItemKind::Program: return std::nullopt;
    }
    // Reached with null only for a value that matches no case, since the switch has no default.
    if (!action) return std::nullopt;
    // The shortcuts are the portable layer's, which keeps pages off them.
    return StandardAction{action, standard_accelerator(kind)};
}

// Builds the text gtk_accelerator_parse reads, testing each modifier bit on its own: Control and
// Shift with a key named "s" give "<Control><Shift>s".
std::string gtk_accelerator_text(const Accelerator& accelerator) {
    std::string text;
    if (accelerator.modifiers & Accelerator::Control) text += "<Control>";
    if (accelerator.modifiers & Accelerator::Shift) text += "<Shift>";
    if (accelerator.modifiers & Accelerator::Alt) text += "<Alt>";
    if (accelerator.modifiers & Accelerator::Super) text += "<Super>";
    return text + gdk_key_name(accelerator.key);
}

void show_about_panel(const std::string& name, const std::string& version) {
    // Null when the application has no window; the dialog then opens without a parent.
    GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
    gtk_show_about_dialog(parent, "program-name", name.c_str(), "version", version.c_str(), "logo-icon-name",
                          "application-x-executable", nullptr);
}

void install_menu_bar(GtkShell& shell, const MenuBar& menu) {
    GApplication* application = G_APPLICATION(shell.application());
    glib::Owned<GMenu> bar{g_menu_new()};
    // Counts across all submenus, because the program's actions share the application's one map
    // and need distinct names. Items skipped for want of a callback use up no number.
    int program_items = 0;
    for (const auto& submenu : menu.menus) {
        glib::Owned<GMenu> items{g_menu_new()};
        // GTK draws the separating lines between sections, so items gather here until a separator
        // closes the section. Undo, Redo, Separator, Cut become two sections, of two items and
        // one.
        glib::Owned<GMenu> section{g_menu_new()};
        for (const auto& item : submenu.items) {
            if (item.kind == MenuItemKind::Separator) {
                // A leading or doubled separator finds the section empty and adds nothing.
                if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
                    g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
                    // The submenu's model keeps a reference to the closed section; without a new
                    // one, later items would still land in it.
                    section.reset(g_menu_new());
                }
                continue;
            }
            if (item.kind == MenuItemKind::Program) {
                if (!item.on_chosen) continue;
                std::string action = add_program_action(application, item, ++program_items);
                g_menu_append(section.get(), gtk_label(item.title).c_str(), action.c_str());
                continue;
            }
            auto action = standard_action(item.kind);
            if (!action) continue;
            g_menu_append(section.get(), gtk_label(item.title).c_str(), action->action);
            if (action->accelerator) {
                // Kept in a variable because the null-terminated list below points into its buffer
                // during the call.
                const std::string text = gtk_accelerator_text(*action->accelerator);
                const char* accelerators[] = {text.c_str(), nullptr};
                gtk_application_set_accels_for_action(shell.application(), action->action, accelerators);
            }
            if (item.kind == MenuItemKind::About) {
                // About alone among the standard items carries data of its own; the connection
                // owns this copy and deletes it with the handler.
                auto* about = new std::pair<std::string, std::string>{item.about_name, item.about_version};
                glib::Owned<GSimpleAction> about_action{g_simple_action_new("about", nullptr)};
                g_signal_connect_data(
                    about_action.get(), "activate", G_CALLBACK(show_about), about,
                    [](gpointer data, GClosure*) { delete static_cast<std::pair<std::string, std::string>*>(data); },
                    GConnectFlags(0));
                g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(about_action.get()));
            }
        }
        // The last section has no separator after it to close it.
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
            g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
        }
        g_menu_append_submenu(bar.get(), gtk_label(submenu.title).c_str(), G_MENU_MODEL(items.get()));
    }

    const GActionEntry app_actions[] = {
        {"hide", hide_all, nullptr, nullptr, nullptr, {}},
    };
    // The shell becomes the data of hide_all, so it must outlive the action.
    g_action_map_add_action_entries(G_ACTION_MAP(application), app_actions, G_N_ELEMENTS(app_actions), &shell);
    // The application takes its own reference to the model, so the local one may go on return.
    gtk_application_set_menubar(shell.application(), G_MENU_MODEL(bar.get()));
}

// To be called for each window that should answer the "win." items.
void add_window_actions(GtkShell&, GtkWindowImpl& window) {
    const GActionEntry entries[] = {
        {"close",
         [](GSimpleAction*, GVariant*, gpointer data) {
             on_window(data, [](GtkWindowImpl& window) { (void)window.request_close(); });
         },
         nullptr, nullptr, nullptr, {}},
        {"undo", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::Undo); }, nullptr, nullptr,
         nullptr, {}},
        {"redo", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::Redo); }, nullptr, nullptr,
         nullptr, {}},
        {"cut", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::Cut); }, nullptr, nullptr,
         nullptr, {}},
        {"copy", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::Copy); }, nullptr, nullptr,
         nullptr, {}},
        {"paste", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::Paste); }, nullptr,
         nullptr, nullptr, {}},
        {"select-all", [](GSimpleAction*, GVariant*, gpointer data) { edit(data, EditCommand::SelectAll); },
         nullptr, nullptr, nullptr, {}},
        {"toggle-fullscreen",
         [](GSimpleAction*, GVariant*, gpointer data) {
             // A full-screen state that cannot be read counts as off, so the action then asks for
             // full screen.
             on_window(data, [](GtkWindowImpl& window) {
                 (void)window.set_fullscreen(!window.is_fullscreen().value_or(false));
             });
         },
         nullptr, nullptr, nullptr, {}},
        {"minimize",
         [](GSimpleAction*, GVariant*, gpointer data) {
             on_window(data, [](GtkWindowImpl& window) { (void)window.minimize(); });
         },
         nullptr, nullptr, nullptr, {}},
        {"zoom",
         [](GSimpleAction*, GVariant*, gpointer data) {
             on_window(data, [](GtkWindowImpl& window) {
                 // Zoom toggles too: an unknown state counts as not maximized.
                 if (window.is_maximized().value_or(false)) {
                     (void)window.unmaximize();
                 } else {
                     (void)window.maximize();
                 }
             });
         },
         nullptr, nullptr, nullptr, {}},
    };
    // GLib builds the actions from the entries during the call, so the array may be local. The
    // window is passed as a bare pointer and must outlive its actions.
    g_action_map_add_action_entries(G_ACTION_MAP(window.gtk_window()), entries, G_N_ELEMENTS(entries), &window);
}

}  // namespace tessik::shell::gtk
