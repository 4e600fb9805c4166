/*
 * Builds the built-in values on a thread of its own and starts the application. A job on the
 * caller's stack carries the settings into that thread and the result back out.
 */
#include "app/startup.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "app/quit_request.h"

namespace tessik::app {

namespace {

constexpr std::size_t kConfigStackSize = 8 * 1024 * 1024;

// Shared by two threads without a lock: the caller reads the result only after joining the thread
// that writes it.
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
    // The thread borrows the job from this frame, so the function must not return before the join
    // once this call succeeds. The error comes back as the return value, not through errno.
    int error = pthread_create(&thread, &attributes, build_config, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        FatalStop stop{std::string("unable to create thread with 8MiB stack: ") + std::strerror(error), 1};
        fatal(stop);
        return fail(stop.message);
    }
    pthread_join(thread, nullptr);
    // The star opens the optional, so this tests whether the build succeeded, not whether the
    // thread stored a result.
    if (!*job.result) {
        FatalStop stop{"failed to build the built-in configuration: " + job.result->error().message,
                       kBuildDefectStatus};
        fatal(stop);
        return unexpected(job.result->error());
    }
    return std::move(*job.result);
}

int run_program(shell::Shell& shell, shell::Platform platform, const BuildSettings& settings,
                DesktopServices desktop, StartupHooks hooks) {
    // Decided before the application is constructed, and while the hooks have not yet been moved
    // from.
    if (has_quit_option(shell.arguments())) return pass_on_quit(shell, hooks.fatal);
    Application application(shell, platform, settings, std::move(desktop), std::move(hooks));
    return application.run();
}

}  // namespace tessik::app
