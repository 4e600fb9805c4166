#include "app/startup.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "app/invoke_key.h"
#include "app/plugins.h"
#include "window/main/main_window.h"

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

int run_program(shell::Shell& shell, const BuildSettings& settings, DesktopServices desktop, StartupHooks hooks) {
    auto key = draw_invoke_key();
    if (!key) {
        hooks.fatal({"failed to draw the invoke key: " + key.error().message, 1});
        return 1;
    }

    PluginRegistry plugins = hooks.make_plugins ? hooks.make_plugins(shell) : application_plugins(shell, settings);

    // The values are built below, before the loop can report Ready, so the
    // setup step reads them through this slot.
    auto values = std::make_shared<std::optional<BuiltinValues>>();
    auto setup = [values, desktop](shell::Shell& running) -> Status {
        const BuiltinValues& built = **values;
        window::MainWindowSettings window_settings;
        window_settings.start_url = built.config().start_url;
        auto handlers = window::make_web_content_handlers(
            {built.config().app_host, built.config().challenge_host, desktop.open_url, desktop.downloads_folder});
        window_settings.on_navigation = handlers.on_navigation;
        window_settings.on_new_window = handlers.on_new_window;
        window_settings.on_download = handlers.on_download;
        if (built.plugin_settings("updater")) {
            window_settings.register_update_service = [] {
                return Status(fail("the update service is not part of this build"));
            };
        }
        return window::setup_main_window(running, window_settings);
    };

    Application application(shell, std::move(plugins), setup, hooks.fatal);

    auto built = build_values_on_large_stack(settings, hooks.fatal);
    if (!built) return 101;
    values->emplace(std::move(*built));

    if (auto status = application.build(**values); !status) {
        hooks.fatal({"error while building Tessik: " + status.error().message, 1});
        return 1;
    }
    return application.run();
}

}  // namespace tessik::app
