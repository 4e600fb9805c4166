#pragma once

// How one channel message reaches the page. Small messages are evaluated
// in place, so frequent small messages cost no extra request; large ones
// are queued and fetched, so no large script text is evaluated.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/command.h"

namespace tessik::bridge {

// Raw bytes under 1024 bytes go in place as an ArrayBuffer.
inline constexpr std::size_t direct_raw_limit = 1024;
// JSON text under 8192 characters goes in place. Characters are counted as
// the UTF-8 bytes of the text, which is also what bounds the script's size.
inline constexpr std::size_t direct_json_limit = 8192;

enum class ChannelDelivery { DirectRaw, DirectJson, Fetch };

// The form a message takes; json_text is the message's JSON text when it is
// JSON (ignored for raw bytes).
ChannelDelivery channel_delivery(const Payload& message, const std::string& json_text);

struct ChannelMessage {
    std::uint32_t channel_id;
    std::uint32_t index;
    PageDocument page;
};

// The delivery of the message (see PageDocuments): in place on the channel's
// callback, or, queued first, a "fetch" that the page's bridge world answers
// by fetching it.
Expected<std::string> channel_message_delivery(const ChannelMessage& where, Payload message, ChannelDataQueue& queue);

// {end: true, index} on the channel's callback.
std::string channel_end_delivery(std::uint32_t channel_id, std::uint32_t index);

}  // namespace tessik::bridge
