#include "window/state/window_state_plugin.h"

#include <memory>

#include "window/state/window_state_commands.h"
#include "window/state/window_state_service.h"

namespace tessik::window {

bridge::Plugin make_window_state_plugin(shell::Shell& shell, std::string identifier, WindowStateSettings settings,
                                        StateFolderProfile profile) {
    auto service = std::make_shared<WindowStateService>(shell, std::move(identifier), std::move(settings), profile);

    bridge::Plugin plugin;
    plugin.name = "window-state";
    for (auto& [name, handler] : make_window_state_commands(service)) plugin.commands[name] = std::move(handler);
    plugin.initialise = [service](shell::Shell&) -> Status {
        service->load();
        return {};
    };
    plugin.on_window_created = [service](shell::Window& window) { service->on_window_created(window); };
    // Exit is the last moment the windows can still be asked for their
    // state; a failure has nobody left to report to.
    plugin.on_run_event = [service](const shell::RunEvent& event) {
        if (event.kind == shell::RunEvent::Kind::Exit) (void)service->save(service->settings().flags);
    };
    return plugin;
}

}  // namespace tessik::window
