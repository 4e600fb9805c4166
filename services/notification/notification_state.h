#pragma once

// What the plugin keeps for the life of the process: the registered action
// types and the page channels listening for its events. Any thread may use
// it; each structure's lock is held only while it is read or changed, never
// while a notification waits or a message goes out.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/channels/channel.h"
#include "services/notification/notification_data.h"

namespace tessik::services::notification {

class NotificationState {
public:
    // A type registered under an id already known replaces it.
    void register_action_types(std::vector<ActionType> types);
    bool has_action_types() const;
    // The actions of the type registered under id; none for an unknown id.
    std::vector<Action> actions_of(const std::string& type_id) const;

    void add_listener(std::string event, bridge::Channel channel);
    // Removes every entry whose event and channel id both match.
    void remove_listeners(const std::string& event, std::uint32_t channel_id);
    bool has_listener(const std::string& event) const;
    // The channels listening for event, in registration order.
    std::vector<bridge::Channel> listeners_of(const std::string& event) const;

private:
    struct Listener {
        std::string event;
        bridge::Channel channel;
    };

    mutable std::mutex m_types_mutex;
    std::map<std::string, std::vector<Action>, std::less<>> m_types;
    mutable std::mutex m_listeners_mutex;
    std::vector<Listener> m_listeners;
};

}  // namespace tessik::services::notification
