#include "app/startup.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "app/invoke_key.h"
#include "app/plugins.h"
#include "app/quit_request.h"
#include "bridge/builtin_modules.h"
#include "bridge/channels/channel_fetch_plugin.h"
#include "bridge/events/window_events.h"
#include "bridge/ipc_host.h"
#include "bridge/page_scripts.h"
#include "window/main/main_window.h"
#if TESSIK_BRIDGE_TESTING
#include "bridge/testing/bridge_test_plugin.h"
#endif

namespace tessik::app {

namespace {

constexpr std::size_t kConfigStackSize = 8 * 1024 * 1024;

struct ConfigJob {
    const BuildSettings* settings;
    std::optional<Expected<BuiltinValues>> result;
};

void* build_config(void* argument) {
    auto* job = static_cast<ConfigJob*>(argument);
    job->result.emplace(BuiltinValues::build(*job->settings));
    return nullptr;
}

}  // namespace

Expected<BuiltinValues> build_values_on_large_stack(const BuildSettings& settings, const FatalHandler& fatal) {
    ConfigJob job{&settings, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kConfigStackSize);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, build_config, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        FatalStop stop{std::string("unable to create thread with 8MiB stack: ") + std::strerror(error), 1};
        fatal(stop);
        return fail(stop.message);
    }
    pthread_join(thread, nullptr);
    if (!*job.result) {
        FatalStop stop{"failed to build the built-in configuration: " + job.result->error().message, 101};
        fatal(stop);
        return unexpected(job.result->error());
    }
    return std::move(*job.result);
}

namespace {

Expected<permissions::PermissionGrant> build_grant(const BuiltinValues& values) {
    const permissions::BuildSettings settings{values.config().start_url};
#if TESSIK_BRIDGE_TESTING
    return bridge::testing::grant_with_test_plugin(settings);
#else
    return permissions::PermissionGrant::shipped(settings);
#endif
}

// The application's plugins in registration order, then the shell's own
// modules: the order of both command lookup and page scripts.
struct PageLinks {
    std::shared_ptr<bridge::EventHub> events;
    std::shared_ptr<bridge::ChannelDataQueue> channels;
};

std::vector<bridge::Plugin> bridged_plugins(const PluginRegistry& registry, const BuiltinValues& values,
                                            const std::string& engine_version, const PageLinks& links) {
    std::vector<bridge::Plugin> plugins = registry.plugins();
    const auto& package = values.package();
    auto modules = bridge::builtin_modules(
        {{values.config().product_name, package.version.to_string(), values.config().identifier, engine_version},
         links.events});
    plugins.insert(plugins.end(), modules.begin(), modules.end());
    plugins.push_back(bridge::channel_fetch_plugin(links.channels));
    return plugins;
}

std::vector<shell::UserScript> page_scripts(const std::string& invoke_key, const BuiltinValues& values,
                                      const std::vector<bridge::Plugin>& plugins) {
    bridge::PageScriptSettings settings;
    settings.invoke_key = invoke_key;
    settings.bundle_extensions.push_back(bridge::event_dispatch_script());
    settings.freeze_prototype =
        values.config().freeze_prototype ? bridge::FreezePrototype::On : bridge::FreezePrototype::Off;
    for (const auto& plugin : plugins) settings.plugin_scripts.push_back(plugin.page_script);
    return bridge::page_scripts(settings);
}

}  // namespace

int run_program(shell::Shell& shell, const BuildSettings& settings, DesktopServices desktop, StartupHooks hooks) {
    if (has_quit_option(shell.arguments())) return pass_on_quit(shell, hooks.fatal);

    auto key = draw_invoke_key();
    if (!key) {
        hooks.fatal({"failed to draw the invoke key: " + key.error().message, 1});
        return 1;
    }

    // Shared by the plugins that emit events or stream on channels and by
    // the bridge's own modules.
    auto documents = bridge::PageDocuments::attach(shell);
    const PageLinks links{bridge::EventHub::create(documents), bridge::ChannelDataQueue::create(documents)};

    PluginRegistry plugins = hooks.make_plugins ? hooks.make_plugins(shell) : application_plugins(shell, settings);
#if TESSIK_BRIDGE_TESTING
    auto scheme_blocked = std::make_shared<std::atomic<bool>>(false);
    plugins.add(bridge::testing::bridge_test_plugin({scheme_blocked}));
#endif

    // The values are built below, before the loop can report Ready, so the
    // setup step reads them through this slot.
    auto values = std::make_shared<std::optional<BuiltinValues>>();
    auto scripts = std::make_shared<std::vector<shell::UserScript>>();
    window::OpenUrl open_url = [launcher = desktop.access.launcher](const std::string& url) -> Status {
        if (!launcher) return fail("there is nothing to open URLs with");
        return launcher->open(url, std::nullopt);
    };
    auto setup = [values, scripts, open_url, downloads_folder = desktop.downloads_folder](shell::Shell& running) -> Status {
        const BuiltinValues& built = **values;
        window::MainWindowSettings window_settings;
        window_settings.start_url = built.config().start_url;
        window_settings.user_scripts = *scripts;
        auto handlers = window::make_web_content_handlers(
            {built.config().app_host, built.config().challenge_host, open_url, downloads_folder});
        window_settings.on_navigation = handlers.on_navigation;
        window_settings.on_new_window = handlers.on_new_window;
        window_settings.on_download = handlers.on_download;
        return window::setup_main_window(running, window_settings);
    };

    Application application(shell, std::move(plugins), setup, hooks.fatal,
                            {links.events, links.channels, desktop.access});

    auto built = build_values_on_large_stack(settings, hooks.fatal);
    if (!built) return 101;
    values->emplace(std::move(*built));

    auto grant = build_grant(**values);
    if (!grant) {
        hooks.fatal({"failed to build the permission grant: " + grant.error().message, 101});
        return 101;
    }

    if (auto status = application.build(**values); !status) {
        hooks.fatal({"error while building Tessik: " + status.error().message, 1});
        return 1;
    }

    // The message handler must be known before the setup step makes the window.
    auto bridged = bridged_plugins(application.plugins(), **values, desktop.engine_version, links);
    *scripts = page_scripts(*key, **values, bridged);
    bridge::IpcHostSettings host{*key, std::make_shared<const permissions::PermissionGrant>(std::move(*grant)),
                                 std::move(bridged), documents};
#if TESSIK_BRIDGE_TESTING
    host.scheme_blocked = [scheme_blocked] { return scheme_blocked->load(); };
#endif
    bridge::install_ipc_host(shell, std::move(host));
    bridge::forward_window_events(shell, links.events);
    return application.run();
}

}  // namespace tessik::app
