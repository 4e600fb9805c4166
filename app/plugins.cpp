#include "app/plugins.h"

#include "services/autostart/autostart_plugin.h"
#include "services/deep_link/deep_link_plugin.h"
#include "services/notification/notification_plugin.h"
#include "services/process/process_plugin.h"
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
    registry.add(services::make_deep_link_plugin());
    registry.add(named("opener"));
    registry.add(services::notification::make_notification_plugin(
        {.product_name = "Tessik", .bring_forward = [&shell] { bring_back_main_window(shell); }}));
    registry.add(services::make_process_plugin());
    registry.add(window::make_window_state_plugin(shell, settings.identifier));
    registry.add(services::make_autostart_plugin());
    return registry;
}

}  // namespace tessik::app
