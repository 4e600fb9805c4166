/*
 * Builds a plugin whose command reads the id header and takes the matching payload from the queue
 * on behalf of the requesting document.
 */
#include "bridge/channels/channel_fetch_plugin.h"

namespace tessik::bridge {

Plugin channel_fetch_plugin(std::shared_ptr<ChannelDataQueue> queue) {
    Plugin plugin;
    plugin.name = "__channel__";
    plugin.commands["fetch"] = [queue](CommandContext& context) -> CommandResult {
        auto header = context.request().header(channel_id_header);
        if (!header) return fail("missing channel id header");
        // Taking removes the message, so a second fetch with the same id ends in "data not found".
        auto message = queue->take(*header, context.request().document);
        if (!message) return fail("data not found");
        return std::move(*message);
    };
    return plugin;
}

}  // namespace tessik::bridge
