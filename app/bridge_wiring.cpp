/*
 * Turns the application's plugins and built-in values into what the page bridge is set up with.
 * The combined plugin list is made first, and the caller then passes that same list to the script
 * builder, so both follow one order. The grant is built separately and needs only the start URL.
 */
#include "app/bridge_wiring.h"

#include "app/build_settings.h"

#include "bridge/builtin_modules.h"
#include "bridge/channels/channel_fetch_plugin.h"
#include "bridge/page_scripts.h"
#if TESSIK_BRIDGE_TESTING
#include "bridge/testing/bridge_test_plugin.h"
#endif

namespace tessik::app {

Expected<permissions::PermissionGrant> build_grant(const BuiltinValues& values) {
    const permissions::BuildSettings settings{values.config().start_url};
#if TESSIK_BRIDGE_TESTING
    // Test builds take their grant from the test plugin's code; other builds take the shipped one.
    // Both receive the same settings.
    return bridge::testing::grant_with_test_plugin(settings);
#else
    return permissions::PermissionGrant::shipped(settings);
#endif
}

std::vector<bridge::Plugin> bridged_plugins(const std::vector<bridge::Plugin>& application_plugins,
                                            const BuiltinValues& values, const std::string& engine_version,
                                            const BridgeLinks& links) {
    // The list is copied because the caller's registry keeps its own plugins for run events and
    // the end of the loop.
    std::vector<bridge::Plugin> plugins = application_plugins;
    const auto& package = values.package();
    bridge::BuiltinModuleSettings module_settings{
        {values.config().product_name, package.version.to_string(), values.config().identifier, engine_version},
        links.events, links.channels, links.standard_menu, links.platform};
    module_settings.devtools = build::developer_build ? bridge::DevTools::On : bridge::DevTools::Off;
    auto modules = bridge::builtin_modules(module_settings);
    plugins.insert(plugins.end(), modules.begin(), modules.end());
    // The channel plugin shares the queue already given to the modules, and it comes last in the
    // list.
    plugins.push_back(bridge::channel_fetch_plugin(links.channels));
    return plugins;
}

std::vector<shell::UserScript> bridge_page_scripts(const std::string& invoke_key, const BuiltinValues& values,
                                                   shell::Platform platform,
                                                   const std::vector<bridge::Plugin>& plugins) {
    bridge::PageScriptSettings settings;
    settings.invoke_key = invoke_key;
    settings.platform = platform;
    settings.bundle_extensions.push_back(bridge::event_dispatch_script());
    settings.freeze_prototype =
        values.config().freeze_prototype ? bridge::FreezePrototype::On : bridge::FreezePrototype::Off;
    // Each plugin adds one entry, in list order, so reordering the plugins also reorders their
    // scripts.
    for (const auto& plugin : plugins) settings.plugin_scripts.push_back(plugin.page_script);
    return bridge::page_scripts(settings);
}

}  // namespace tessik::app
