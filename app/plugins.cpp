#include "app/plugins.h"

namespace tessik::app {

namespace {

bridge::Plugin named(const char* name) {
    bridge::Plugin plugin;
    plugin.name = name;
    return plugin;
}

}  // namespace

PluginRegistry application_plugins(shell::Shell&, const BuildSettings&) {
    PluginRegistry registry;
    registry.add(named("deep-link"));
    registry.add(named("opener"));
    registry.add(named("notification"));
    registry.add(named("process"));
    registry.add(named("window-state"));
    registry.add(named("autostart"));
    return registry;
}

}  // namespace tessik::app
