/*
 * Exposes a LoginItem as three plugin commands. Initialising resolves the program path and builds
 * the item in a slot the command handlers share. The handlers dereference that slot without a
 * check, so initialise must have succeeded before a command is called.
 */
#include "services/autostart/autostart_plugin.h"

#include <memory>

#include "bridge/plugin_context.h"
#include "services/autostart/login_item.h"

namespace tessik::services {

namespace {

bridge::CommandResult outcome(const Status& status) {
    if (!status) return unexpected(status.error());
    return bridge::null_result();
}

}  // namespace

bridge::Plugin make_autostart_plugin(AutostartSettings settings) {
    // Filled by initialise, before any command can run.
    auto item = std::make_shared<std::unique_ptr<LoginItem>>();

    bridge::Plugin plugin;
    plugin.name = "autostart";
    plugin.initialise = [item, settings = std::move(settings)](bridge::PluginContext& context) -> Status {
        // A program_path given by the caller wins; without one the running executable's canonical
        // path is used. If the lookup fails, the start ends here and the slot stays empty.
        auto program = settings.program_path ? settings.program_path() : canonical_program_path();
        if (!program) return unexpected(program.error());
        *item = std::make_unique<LoginItem>(
            LoginItemSettings{settings.name, std::move(*program), settings.launch_arguments},
            context.desktop.autostart);
        return {};
    };
    plugin.commands["enable"] = [item](bridge::CommandContext&) { return outcome((*item)->enable()); };
    plugin.commands["disable"] = [item](bridge::CommandContext&) { return outcome((*item)->disable()); };
    plugin.commands["is_enabled"] = [item](bridge::CommandContext&) -> bridge::CommandResult {
        auto enabled = (*item)->is_enabled();
        if (!enabled) return unexpected(enabled.error());
        return bridge::Payload{bridge::Json(*enabled)};
    };
    return plugin;
}

}  // namespace tessik::services
