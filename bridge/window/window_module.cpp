/*
 * Builds the "window" plugin from two tables, operations that change a window and queries that
 * read one, plus the drag-region script. Both kinds get the same wrapper: resolve the window, stop
 * on an error, then call the table's function on the main thread. An operation answers null on
 * success, a query its own payload. Other modules share target_window for the same lookup.
 */
#include "bridge/window/window_module.h"

#include "bridge/script_sources.h"
#include "bridge/script_template.h"
#include "bridge/window/window_queries.h"

namespace tessik::bridge {

namespace {

Status toggle_maximize(shell::Window& window) {
    // A window the user cannot resize is not maximised from the page either.
    auto resizable = window.is_resizable();
    if (!resizable) return unexpected(resizable.error());
    // Counts as success, so the page gets null and no error.
    if (!*resizable) return {};
    auto maximized = window.is_maximized();
    if (!maximized) return unexpected(maximized.error());
    return *maximized ? window.unmaximize() : window.maximize();
}

Status start_dragging(shell::Window& window) { return window.start_dragging(); }

// The page's window commands, each an operation on the window that asked.
struct WindowCommand {
    const char* name;
    Status (*operation)(shell::Window&);
};

constexpr WindowCommand window_commands[] = {
    {"internal_toggle_maximize", toggle_maximize},
    {"start_dragging", start_dragging},
};

}  // namespace

Expected<shell::Window*> target_window(const CommandContext& context, const std::string& key) {
    // A missing label falls back to the requesting window, but one of the wrong type is an error
    // and does not fall back. On success the pointer is never null, so callers dereference it
    // unchecked.
    auto label = context.optional<std::string>(key);
    if (!label) return unexpected(label.error());
    shell::Window* window = context.shell().window(label->value_or(context.request().window_label));
    if (!window) return fail("window not found");
    return window;
}

Plugin window_module(const std::string& os_name) {
    Plugin plugin;
    plugin.name = "window";
    // Encoded as JSON, so the placeholder is replaced by a quoted literal that is valid in the
    // script.
    const std::string os = script_json(Json(os_name));
    plugin.page_script = render_script(script_source(ScriptSource::DragRegion), {{"__TESSIK_OS_NAME__", os}});
    for (const auto& command : window_commands) {
        // Captures the function pointer itself, so the handler does not refer back to the loop
        // variable.
        plugin.commands[command.name] = Command(
            [operation = command.operation](CommandContext& context) -> CommandResult {
                auto window = target_window(context);
                if (!window) return unexpected(window.error());
                if (auto status = operation(**window); !status) return unexpected(status.error());
                return null_result();
            },
            RunsOn::MainThread);
    }
    // Entries are assigned by name, so a query named like an operation above would replace it.
    for (const auto& query : window_queries()) {
        plugin.commands[query.name] = Command(
            [answer = query.answer](CommandContext& context) -> CommandResult {
                auto window = target_window(context);
                if (!window) return unexpected(window.error());
                // The window is resolved even for queries that ignore it, so get_all_windows with
                // an unknown label fails as well.
                return answer(context.shell(), **window, context);
            },
            RunsOn::MainThread);
    }
    return plugin;
}

}  // namespace tessik::bridge
