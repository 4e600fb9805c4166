#include "bridge/channels/channel.h"

#include <charconv>

#include "bridge/channels/channel_scripts.h"

namespace tessik::bridge {

Channel::Channel(shell::Shell& shell, std::string window_label, std::uint32_t id,
                 std::shared_ptr<ChannelDataQueue> queue)
    : m_shell(&shell),
      m_window_label(std::move(window_label)),
      m_id(id),
      m_queue(std::move(queue)),
      m_counter(std::make_shared<Counter>()) {}

Expected<Channel> Channel::from_argument(const CommandContext& context, const std::string& key,
                                         std::shared_ptr<ChannelDataQueue> queue) {
    auto text = context.required<std::string>(key);
    if (!text) return unexpected(text.error());
    auto invalid = [&](const std::string& why) {
        return fail("invalid args `" + key + "` for command `" + context.request().command + "`: " + why);
    };
    std::string_view value = *text;
    if (!value.starts_with(channel_argument_prefix)) return invalid("expected a channel, found " + *text);
    value.remove_prefix(channel_argument_prefix.size());
    std::uint32_t id = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return invalid("a channel id must be an unsigned 32-bit number, found " + *text);
    }
    return Channel(context.shell(), context.request().window_label, id, std::move(queue));
}

void Channel::send(Payload message) {
    // The index and the hand-over to the main thread go together, so the
    // page sees the messages of one channel in index order.
    std::lock_guard lock(m_counter->mutex);
    const std::uint32_t index = m_counter->next_index++;
    evaluate(channel_message_script({m_id, index, m_window_label}, std::move(message), *m_queue));
}

void Channel::close() {
    std::lock_guard lock(m_counter->mutex);
    evaluate(channel_end_script(m_id, m_counter->next_index));
}

void Channel::evaluate(std::string script) const {
    m_shell->dispatch([shell = m_shell, label = m_window_label, script = std::move(script)] {
        if (shell::Window* window = shell->window(label)) window->evaluate_script(script);
    });
}

}  // namespace tessik::bridge
