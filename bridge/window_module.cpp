#include "bridge/window_module.h"

#include "bridge/script_sources.h"
#include "bridge/script_template.h"

namespace tessik::bridge {

namespace {

// Runs operation on the requesting window on the main thread; the worker
// waits for it holding no lock.
template <class Operation>
CommandResult on_window(CommandContext& context, Operation operation) {
    const std::string label = context.request().window_label;
    shell::Shell& shell = context.shell();
    Status status = shell.run_on_main([&shell, &label, &operation]() -> Status {
        shell::Window* window = shell.window(label);
        if (!window) return fail("window not found");
        return operation(*window);
    });
    if (!status) return unexpected(status.error());
    return null_result();
}

Status toggle_maximize(shell::Window& window) {
    // A window the user cannot resize is not maximised from the page either.
    auto resizable = window.is_resizable();
    if (!resizable) return unexpected(resizable.error());
    if (!*resizable) return {};
    auto maximized = window.is_maximized();
    if (!maximized) return unexpected(maximized.error());
    return *maximized ? window.unmaximize() : window.maximize();
}

}  // namespace

Plugin window_module(const std::string& os_name) {
    Plugin plugin;
    plugin.name = "window";
    const std::string os = script_json(Json(os_name));
    plugin.page_script = render_script(script_source(ScriptSource::DragRegion), {{"__TESSIK_OS_NAME__", os}});
    plugin.commands["internal_toggle_maximize"] = [](CommandContext& context) {
        return on_window(context, toggle_maximize);
    };
    plugin.commands["start_dragging"] = [](CommandContext& context) {
        return on_window(context, [](shell::Window& window) { return window.start_dragging(); });
    };
    return plugin;
}

}  // namespace tessik::bridge
