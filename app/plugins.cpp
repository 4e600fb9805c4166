#include "app/plugins.h"

#include "services/opener/opener_plugin.h"
#include "window/state/window_state_plugin.h"

namespace tessik::app {

namespace {

bridge::Plugin named(const char* name) {
    bridge::Plugin plugin;
    plugin.name = name;
    return plugin;
}

}  // namespace

PluginRegistry application_plugins(shell::Shell& shell, const BuildSettings& settings) {
    PluginRegistry registry;
    registry.add(named("deep-link"));
    registry.add(
        services::opener::make_opener_plugin(services::opener::standard_base_directories(settings.identifier)));
    registry.add(named("notification"));
    registry.add(named("process"));
    registry.add(window::make_window_state_plugin(shell, settings.identifier));
    registry.add(named("autostart"));
    return registry;
}

}  // namespace tessik::app
