#include "app/plugins.h"

#include "app/build_settings.h"
#include "services/autostart/autostart_plugin.h"
#include "services/deep_link/deep_link_plugin.h"
#include "services/notification/notification_plugin.h"
#include "services/opener/opener_plugin.h"
#include "services/process/process_plugin.h"
#include "window/state/window_state_plugin.h"

namespace tessik::app {

PluginRegistry application_plugins(shell::Shell& shell, const BuildSettings& settings) {
    PluginRegistry registry;
    registry.add(services::make_deep_link_plugin());
    registry.add(
        services::opener::make_opener_plugin(services::opener::standard_base_directories(settings.identifier)));
    registry.add(services::notification::make_notification_plugin(
        {.product_name = build::product_name, .bring_forward = [&shell] { bring_back_main_window(shell); }}));
    registry.add(services::make_process_plugin());
    registry.add(window::make_window_state_plugin(shell, settings.identifier));
    registry.add(services::make_autostart_plugin());
    return registry;
}

}  // namespace tessik::app
