#pragma once

// A page channel as a command holds it: ordered messages to a callback of
// the page that made the request. Copies share one message counter, so a
// command may keep a copy for later (a click that arrives after the command
// has returned) and send from any thread.
//
//   auto channel = Channel::from_argument(context, "onEvent", queue);
//   if (!channel) return unexpected(channel.error());
//   channel->send(Payload{Json{{"progress", 10}}});
//   channel->close();

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "bridge/channels/channel_data_queue.h"
#include "bridge/command.h"

namespace tessik::bridge {

inline constexpr std::string_view channel_argument_prefix = "__CHANNEL__:";

class Channel {
public:
    Channel(PageDocument page, std::uint32_t id, std::shared_ptr<ChannelDataQueue> queue);

    // The argument under key, which the page writes as "__CHANNEL__:" and
    // the callback id; the channel leads to the page that sent the request.
    static Expected<Channel> from_argument(const CommandContext& context, const std::string& key,
                                           std::shared_ptr<ChannelDataQueue> queue);

    // A channel written inside a larger argument (a menu item's handler);
    // the error says only why.
    static Expected<Channel> from_json(const CommandContext& context, const Json& value,
                                       std::shared_ptr<ChannelDataQueue> queue);

    std::uint32_t id() const { return m_id; }

    // Delivery is fire and forget: once the page's document is replaced,
    // nothing more reaches the window.
    void send(Payload message);
    // Tells the page that no message follows; it carries the next index.
    void close();

private:
    struct Counter {
        std::mutex mutex;
        std::uint32_t next_index = 0;
    };

    PageDocument m_page;
    std::uint32_t m_id;
    std::shared_ptr<ChannelDataQueue> m_queue;
    std::shared_ptr<Counter> m_counter;
};

}  // namespace tessik::bridge
