#include "bridge/channels/channel_fetch_plugin.h"

#include <charconv>

namespace tessik::bridge {

Plugin channel_fetch_plugin(std::shared_ptr<ChannelDataQueue> queue) {
    Plugin plugin;
    plugin.name = "__channel__";
    plugin.commands["fetch"] = [queue](CommandContext& context) -> CommandResult {
        auto header = context.request().header(channel_id_header);
        if (!header) return fail("missing channel id header");
        std::uint32_t id = 0;
        auto [end, error] = std::from_chars(header->data(), header->data() + header->size(), id);
        // An id that does not parse names nothing that could be queued.
        if (header->empty() || error != std::errc() || end != header->data() + header->size()) {
            return fail("data not found");
        }
        auto message = queue->take(id, context.request().window_label);
        if (!message) return fail("data not found");
        return std::move(*message);
    };
    return plugin;
}

}  // namespace tessik::bridge
