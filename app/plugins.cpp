/*
 * Builds the application's plugin registry, giving each plugin factory what it needs from the
 * platform, the build settings and the product name. The shell is passed on as well, so that a
 * notification can bring the main window back.
 */
#include "app/plugins.h"

#include "app/build_settings.h"
#include "app/developer_settings.h"
#include "services/autostart/autostart_plugin.h"
#include "services/deep_link/deep_link_plugin.h"
#include "services/notification/notification_plugin.h"
#include "services/opener/opener_plugin.h"
#include "services/process/process_plugin.h"
#include "services/window_state/window_state_plugin.h"

namespace tessik::app {

PluginRegistry application_plugins(shell::Shell& shell, shell::Platform platform, const BuildSettings& settings) {
    PluginRegistry registry;
    registry.add(services::make_deep_link_plugin());
    registry.add(
        services::opener::make_opener_plugin(services::opener::standard_base_directories(platform, settings.identifier)));
    // The callback captures the shell by reference, so the shell must outlive the registry and any
    // copy of this plugin taken from it.
    registry.add(services::notification::make_notification_plugin(
        {.product_name = build::product_name, .bring_forward =
                                       [&shell](const shell::Activation& activation) {
                                           bring_back_main_window(shell, activation);
                                       }}));
    services::ProcessSettings process{services::relaunch_profile(platform), nullptr, {}};
    // The end-to-end tests widen it, so that a slow machine still loads the
    // page well within it.
    if (auto seconds = developer_number("TESSIK_TEST_RESTART_REFUSED_S", 1, 600)) {
        // Reached only when a number came back: 30 becomes 30 seconds, and without one the field
        // keeps its own default.
        process.refused_after_start = std::chrono::seconds(*seconds);
    }
    // The settings are moved away here, so changes to them have to come before this line.
    registry.add(services::make_process_plugin(std::move(process)));
    registry.add(services::window_state::make_window_state_plugin(shell, platform, settings.identifier));
    services::AutostartSettings autostart;
    autostart.name = build::product_name;
    registry.add(services::make_autostart_plugin(std::move(autostart)));
    return registry;
}

}  // namespace tessik::app
