/*
 * Connects the shell's opened URLs to page listeners through a DeepLinks object. Initialising
 * parses the configuration, tells the shell which schemes to accept and fills a slot shared with
 * the run event handler and "get_current". The commands that would change or query registration
 * just return errors.
 */
#include "services/deep_link/deep_link_plugin.h"

#include <memory>

#include "base/log.h"
#include "bridge/plugin_context.h"
#include "services/deep_link/deep_link_config.h"
#include "services/deep_link/deep_links.h"

namespace tessik::services {

namespace {

// Registering a scheme at run time belongs to packaging on this desktop.
bridge::CommandResult unsupported(bridge::CommandContext& context) {
    // A failure to read the argument is reported ahead of the platform error.
    if (auto protocol = context.required<std::string>("protocol"); !protocol) return unexpected(protocol.error());
    return fail("unsupported platform");
}

}  // namespace

bridge::Plugin make_deep_link_plugin() {
    // Filled by initialise, before any command or run event.
    auto links = std::make_shared<std::unique_ptr<DeepLinks>>();

    bridge::Plugin plugin;
    plugin.name = "deep-link";
    plugin.initialise = [links](bridge::PluginContext& context) -> Status {
        auto config = parse_deep_link_config(context.settings);
        if (!config) return unexpected(config.error());
        // Checked before the shell is told of any scheme, so a start that fails here or in the
        // configuration leaves the shell unchanged.
        if (!context.events) return fail("there is no event hub to announce URLs with");
        const auto schemes = config->schemes();
        context.shell.accept_url_schemes(schemes);
        *links = std::make_unique<DeepLinks>(schemes, [events = context.events](const bridge::Json& urls) {
            // A failed announcement is logged and goes no further, so receive still stores the
            // batch and "get_current" can answer with it.
            if (auto sent = events->emit(deep_link_event, urls); !sent) {
                base::program_log().write(base::LogLevel::Error, "cannot announce opened URLs: " + sent.error().message);
            }
        });
        return {};
    };
    plugin.on_run_event = [links](const shell::RunEvent& event) {
        // The second test skips events that arrive while the slot is still empty.
        if (event.kind == shell::RunEvent::Kind::UrlsOpened && *links) (*links)->receive(event.urls);
    };
    plugin.commands["get_current"] = [links](bridge::CommandContext&) -> bridge::CommandResult {
        auto current = (*links)->current();
        // Null means that no batch has been stored yet, since a batch without an accepted URL is
        // not stored.
        return bridge::Payload{current ? bridge::Json(*current) : bridge::Json(nullptr)};
    };
    plugin.commands["register"] = unsupported;
    plugin.commands["unregister"] = unsupported;
    plugin.commands["is_registered"] = unsupported;
    return plugin;
}

}  // namespace tessik::services
