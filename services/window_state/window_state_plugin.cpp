#include "services/window_state/window_state_plugin.h"

#include <memory>

#include "base/log.h"
#include "bridge/plugin_context.h"
#include "services/window_state/window_state_commands.h"
#include "services/window_state/window_state_service.h"

namespace tessik::services::window_state {

bridge::Plugin make_window_state_plugin(shell::Shell& shell, shell::Platform platform, std::string identifier,
                                        WindowStateSettings settings) {
    auto service = std::make_shared<WindowStateService>(shell, platform, std::move(identifier), std::move(settings));

    bridge::Plugin plugin;
    plugin.name = "window-state";
    for (auto& [name, handler] : make_window_state_commands(service)) plugin.commands[name] = std::move(handler);
    plugin.initialise = [service](bridge::PluginContext&) -> Status {
        service->load();
        return {};
    };
    plugin.on_window_created = [service](shell::Window& window) { service->on_window_created(window); };
    // Exit is the last moment the windows can still be asked for their
    // state; a failure has no page left to tell, only the user's terminal.
    plugin.on_run_event = [service](const shell::RunEvent& event) {
        if (event.kind != shell::RunEvent::Kind::Exit || service->state_file_unreadable()) return;
        if (auto saved = service->save(service->settings().flags); !saved) {
            base::program_log().write(base::LogLevel::Error, "cannot save the window state: " + saved.error().message);
        }
    };
    return plugin;
}

}  // namespace tessik::services::window_state
