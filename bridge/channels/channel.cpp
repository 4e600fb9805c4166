#include "bridge/channels/channel.h"

#include <charconv>

#include "bridge/channels/channel_scripts.h"

namespace tessik::bridge {

Channel::Channel(PageDocument page, std::uint32_t id, std::shared_ptr<ChannelDataQueue> queue)
    : m_page(std::move(page)),
      m_id(id),
      m_queue(std::move(queue)),
      m_counter(std::make_shared<Counter>()) {}

Expected<Channel> Channel::from_json(const CommandContext& context, const Json& value,
                                     std::shared_ptr<ChannelDataQueue> queue) {
    if (!value.is_string()) return fail("expected a channel, found " + value.dump());
    const auto& text = value.get_ref<const std::string&>();
    std::string_view rest = text;
    if (!rest.starts_with(channel_argument_prefix)) return fail("expected a channel, found " + text);
    rest.remove_prefix(channel_argument_prefix.size());
    std::uint32_t id = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
        return fail("a channel id must be an unsigned 32-bit number, found " + text);
    }
    return Channel(context.request().document, id, std::move(queue));
}

Expected<Channel> Channel::from_argument(const CommandContext& context, const std::string& key,
                                         std::shared_ptr<ChannelDataQueue> queue) {
    auto text = context.required<std::string>(key);
    if (!text) return unexpected(text.error());
    auto channel = from_json(context, Json(*text), std::move(queue));
    if (!channel) {
        return fail("invalid args `" + key + "` for command `" + context.request().command + "`: " +
                    channel.error().message);
    }
    return channel;
}

void Channel::send(Payload message) {
    // The index and the hand-over to the main thread go together, so the
    // page sees the messages of one channel in index order.
    std::lock_guard lock(m_counter->mutex);
    const std::uint32_t index = m_counter->next_index++;
    auto delivery = channel_message_delivery({m_id, index, m_page}, std::move(message), *m_queue);
    // Without randomness for its data id a large message cannot be queued;
    // the page sees a gap in the indices rather than another page's data.
    if (delivery) m_queue->documents()->deliver(m_page, std::move(*delivery));
}

void Channel::close() {
    std::lock_guard lock(m_counter->mutex);
    m_queue->documents()->deliver(m_page, channel_end_delivery(m_id, m_counter->next_index));
}

}  // namespace tessik::bridge
