/*
 * Builds the plugin that answers a page's questions about web views and toggles the web inspector.
 * No web view object is consulted: each answer is derived from a window, since a web view shares
 * its window's label and inner area. Commands about one window resolve it through target_window
 * and pass its errors on, and all of them are declared for the main thread.
 */
#include "bridge/webview_module.h"

#include "bridge/script_sources.h"
#include "bridge/shell_json.h"
#include "bridge/window/window_module.h"

namespace tessik::bridge {

namespace {

// Lists every window of the shell and reads no label argument, so an unknown label is not refused
// here.
CommandResult all_webviews(CommandContext& context) {
    Json webviews = Json::array();
    for (shell::Window* window : context.shell().windows()) {
        webviews.push_back({{"windowLabel", window->label()}, {"label", window->label()}});
    }
    return Payload{webviews};
}

// The web view fills the window's inner area, which the window measures
// from its own top-left corner.
CommandResult position(CommandContext& context) {
    // The answer is constant, but the lookup still matters: it turns an unknown label into an
    // error instead of a position.
    auto window = target_window(context);
    if (!window) return unexpected(window.error());
    return Payload{to_json(shell::PhysicalPosition{0, 0})};
}

CommandResult size(CommandContext& context) {
    auto window = target_window(context);
    if (!window) return unexpected(window.error());
    auto inner = (*window)->inner_size();
    if (!inner) return unexpected(inner.error());
    return Payload{to_json(*inner)};
}

}  // namespace

Plugin webview_module(DevTools devtools) {
    Plugin plugin;
    plugin.name = "webview";
    plugin.page_script = std::string(script_source(ScriptSource::Print));
    plugin.commands["get_all_webviews"] = Command(all_webviews, RunsOn::MainThread);
    plugin.commands["webview_position"] = Command(position, RunsOn::MainThread);
    plugin.commands["webview_size"] = Command(size, RunsOn::MainThread);
    // The handler runs after this function has returned, so it captures devtools by value. The
    // setting is tested first, so with DevTools::Off the answer is the same whichever window is
    // named.
    plugin.commands["internal_toggle_devtools"] = Command(
        [devtools](CommandContext& context) -> CommandResult {
            if (devtools == DevTools::Off) return fail("the web inspector is not available in this build");
            auto window = target_window(context);
            if (!window) return unexpected(window.error());
            if (auto status = (*window)->toggle_devtools(); !status) return unexpected(status.error());
            return null_result();
        },
        RunsOn::MainThread);
    return plugin;
}

}  // namespace tessik::bridge
