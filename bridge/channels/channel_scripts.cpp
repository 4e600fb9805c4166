#include "bridge/channels/channel_scripts.h"

#include "bridge/script_sources.h"
#include "bridge/script_template.h"
#include "permissions/command_name.h"

namespace tessik::bridge {

namespace {

std::string callback_call(std::uint32_t channel_id, const std::string& object) {
    return "window.__tessikBridge.runCallback(" + std::to_string(channel_id) + ", " + object + ")";
}

}  // namespace

ChannelDelivery channel_delivery(const Payload& message, const std::string& json_text) {
    if (const auto* bytes = std::get_if<Bytes>(&message)) {
        return bytes->size() < direct_raw_limit ? ChannelDelivery::DirectRaw : ChannelDelivery::Fetch;
    }
    return json_text.size() < direct_json_limit ? ChannelDelivery::DirectJson : ChannelDelivery::Fetch;
}

std::string channel_message_script(const ChannelMessage& where, Payload message, ChannelDataQueue& queue) {
    const std::string index = std::to_string(where.index);
    std::string json;
    if (const auto* value = std::get_if<Json>(&message)) json = script_json(*value);
    switch (channel_delivery(message, json)) {
        case ChannelDelivery::DirectRaw:
            return callback_call(where.channel_id, "{ message: new Uint8Array(" +
                                                       script_json(Json(std::get<Bytes>(message))) +
                                                       ").buffer, index: " + index + " }");
        case ChannelDelivery::DirectJson:
            return callback_call(where.channel_id, "{ message: " + json + ", index: " + index + " }");
        case ChannelDelivery::Fetch: break;
    }
    const std::uint32_t data_id = queue.push(where.window_label, std::move(message));
    const std::string command = script_json(Json(std::string(permissions::channel_fetch_command)));
    const std::string data = script_json(Json(std::to_string(data_id)));
    const std::string channel = std::to_string(where.channel_id);
    return render_script(script_source(ScriptSource::ChannelFetch), {{"__TESSIK_FETCH_COMMAND__", command},
                                                                     {"__TESSIK_DATA_ID__", data},
                                                                     {"__TESSIK_CHANNEL_ID__", channel},
                                                                     {"__TESSIK_INDEX__", index}});
}

std::string channel_end_script(std::uint32_t channel_id, std::uint32_t index) {
    return callback_call(channel_id, "{ end: true, index: " + std::to_string(index) + " }");
}

}  // namespace tessik::bridge
