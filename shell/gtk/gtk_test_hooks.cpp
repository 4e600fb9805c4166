// Developer builds only (ShellOptions::test_hooks): what the end-to-end
// tests cannot see from outside the program, written to standard error as
// "Tessik test <tag>: <text>" lines. Actions exported on the session bus
// with the application ask for them:
//   test-evaluate (tag, world, script): runs script in the current document
//     of the first window, in the "page" or the "bridge" world; the text is
//     the result as a string, or "error: ..." when it threw;
//   test-spelling (tag): the languages the spell checker loaded, as a JSON
//     list.
// Every context menu the web view builds writes its spelling guesses as a
// JSON list, tagged "context-menu".

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

void write_line(const std::string& tag, const std::string& text) {
    std::fprintf(stderr, "Tessik test %s: %s\n", tag.c_str(), text.c_str());
    std::fflush(stderr);
}

void evaluated(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::string> tag(static_cast<std::string*>(data));
    glib::guarded("a test script's result", [&] {
        glib::Error error;
        const glib::Owned<JSCValue> value{
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, glib::out(error))};
        if (!value) {
            write_line(*tag, std::string("error: ") + (error ? error->message : "unknown"));
            return;
        }
        const glib::Text text{jsc_value_to_string(value.get())};
        write_line(*tag, text ? text.get() : "");
    });
}

void run_test_script(GtkShell& shell, GVariant* parameter) {
    const char* tag = nullptr;
    const char* world = nullptr;
    const char* script = nullptr;
    g_variant_get(parameter, "(&s&s&s)", &tag, &world, &script);
    auto windows = shell.windows();
    if (windows.empty()) {
        write_line(tag, "error: no window");
        return;
    }
    auto* window = static_cast<GtkWindowImpl*>(windows.front());
    const char* world_name = std::string_view(world) == "bridge" ? bridge_world_name : nullptr;
    webkit_web_view_evaluate_javascript(window->web_view(), script, -1, world_name, nullptr, nullptr, evaluated,
                                        new std::string(tag));
}

void evaluate(GSimpleAction*, GVariant* parameter, gpointer data) {
    glib::guarded("a test script", [&] { run_test_script(*static_cast<GtkShell*>(data), parameter); });
}

void spelling(GSimpleAction*, GVariant* parameter, gpointer data) {
    glib::guarded("a spelling query", [&] {
        auto& shell = *static_cast<GtkShell*>(data);
        auto languages = nlohmann::json::array();
        const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(shell.web_context());
        for (const gchar* const* language = loaded; language && *language; ++language) languages.push_back(*language);
        write_line(g_variant_get_string(parameter, nullptr), languages.dump());
    });
}

}  // namespace

void install_test_actions(GtkShell& shell) {
    const GActionEntry actions[] = {
        {"test-evaluate", evaluate, "(sss)", nullptr, nullptr, {}},
        {"test-spelling", spelling, "s", nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(shell.application()), actions, G_N_ELEMENTS(actions), &shell);
}

void report_spelling_guesses(WebKitContextMenu* menu) {
    auto guesses = nlohmann::json::array();
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (webkit_context_menu_item_get_stock_action(entry) != WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) continue;
        // The label is only on the item's GtkAction, which WebKitGTK 4.1
        // still builds for every item.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkAction* action = webkit_context_menu_item_get_action(entry);
        const char* label = action ? gtk_action_get_label(action) : nullptr;
        G_GNUC_END_IGNORE_DEPRECATIONS
        guesses.push_back(label ? label : "");
    }
    write_line("context-menu", guesses.dump());
}

}  // namespace tessik::shell::gtk
