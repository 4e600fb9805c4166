/*
 * Builds the plugin around one ProcessControl, which initialise creates and the commands and the
 * loop-end hook share through a pointer to a pointer. The hooks are made before the control
 * exists, so they capture the outer pointer and look inside it when called.
 */
#include "services/process/process_plugin.h"

#include <cstdint>

#include "bridge/plugin_context.h"
#include "services/process/process_control.h"

namespace tessik::services {

bridge::Plugin make_process_plugin(ProcessSettings settings) {
    if (!settings.files) settings.files = std::make_shared<SystemProcessFiles>();
    if (!settings.clock) settings.clock = std::chrono::steady_clock::now;
    // Filled by initialise, before any command can run.
    auto control = std::make_shared<std::unique_ptr<ProcessControl>>();

    bridge::Plugin plugin;
    plugin.name = "process";
    // Captures settings by copy, so the defaults must be filled in before this line.
    plugin.initialise = [control, settings](bridge::PluginContext& context) -> Status {
        *control = std::make_unique<ProcessControl>(context.shell, context.desktop.relauncher, settings.profile,
                                                    settings.files, settings.clock,
                                                    settings.refused_after_start);
        return {};
    };
    plugin.commands["exit"] = [control](bridge::CommandContext& context) -> bridge::CommandResult {
        // A missing or unfit code returns here, before the shell is asked to end.
        auto code = context.required<std::int32_t>("code");
        if (!code) return unexpected(code.error());
        (*control)->exit(*code);
        return bridge::null_result();
    };
    plugin.commands["restart"] = [control](bridge::CommandContext&) -> bridge::CommandResult {
        if (auto restarting = (*control)->restart(); !restarting) return unexpected(restarting.error());
        return bridge::null_result();
    };
    // With no control yet, the loop's own code passes through unchanged.
    plugin.on_loop_ended = [control](int exit_code) { return *control ? (*control)->after_loop(exit_code) : exit_code; };
    return plugin;
}

}  // namespace tessik::services
