/*
 * Turns channel messages and end markers into the argument text of a delivery. The size of a
 * message decides whether that text carries the message itself or only an id under which the page
 * can fetch it from the queue. JSON is turned into text before that choice, because the length of
 * the text is what gets compared.
 */
#include "bridge/channels/channel_scripts.h"

#include "bridge/ipc_reply.h"
#include "bridge/script_template.h"

namespace tessik::bridge {

namespace {

std::string callback_call(std::uint32_t channel_id, const std::string& object) {
    return "\"callback\", " + std::to_string(channel_id) + ", " + object;
}

}  // namespace

ChannelDelivery channel_delivery(const Payload& message, const std::string& json_text) {
    if (const auto* bytes = std::get_if<Bytes>(&message)) {
        // The limit itself is excluded: 1023 bytes go in place, 1024 bytes are fetched.
        return bytes->size() < direct_raw_limit ? ChannelDelivery::DirectRaw : ChannelDelivery::Fetch;
    }
    return json_text.size() < direct_json_limit ? ChannelDelivery::DirectJson : ChannelDelivery::Fetch;
}

Expected<std::string> channel_message_delivery(const ChannelMessage& where, Payload message, ChannelDataQueue& queue) {
    const std::string index = std::to_string(where.index);
    std::string json;
    // For raw bytes json stays empty, which does not affect the choice because channel_delivery
    // tests for bytes first.
    if (const auto* value = std::get_if<Json>(&message)) json = script_json(*value);
    switch (channel_delivery(message, json)) {
        case ChannelDelivery::DirectRaw:
            return callback_call(where.channel_id, "{ message: " + array_buffer_expression(std::get<Bytes>(message)) +
                                                       ", index: " + index + " }");
        case ChannelDelivery::DirectJson:
            return callback_call(where.channel_id, "{ message: " + json + ", index: " + index + " }");
        case ChannelDelivery::Fetch: break;
    }
    // The payload moves into the queue here, so message must not be read below; the script text
    // carries only the id, the channel and the index.
    auto data_id = queue.push(where.page, std::move(message));
    if (!data_id) return unexpected(data_id.error());
    return "\"fetch\", " + script_json(Json(*data_id)) + ", " + std::to_string(where.channel_id) + ", " + index;
}

std::string channel_end_delivery(std::uint32_t channel_id, std::uint32_t index) {
    return callback_call(channel_id, "{ end: true, index: " + std::to_string(index) + " }");
}

}  // namespace tessik::bridge
