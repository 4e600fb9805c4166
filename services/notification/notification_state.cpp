/*
 * Stores action types by id and listeners as a flat list, each under its own mutex. Lookups hand
 * out copies, so callers can go through actions or send on channels with no lock held. Action
 * types are only added or replaced, so has_action_types() stays true once a type is registered.
 */
#include "services/notification/notification_state.h"

#include <algorithm>

namespace tessik::services::notification {

void NotificationState::register_action_types(std::vector<ActionType> types) {
    std::lock_guard lock(m_types_mutex);
    // If one call names the same id twice, the later entry wins. A type with no actions still
    // counts as registered.
    for (auto& type : types) m_types[type.id] = std::move(type.actions);
}

bool NotificationState::has_action_types() const {
    std::lock_guard lock(m_types_mutex);
    return !m_types.empty();
}

std::vector<Action> NotificationState::actions_of(const std::string& type_id) const {
    std::lock_guard lock(m_types_mutex);
    auto found = m_types.find(type_id);
    return found == m_types.end() ? std::vector<Action>{} : found->second;
}

void NotificationState::add_listener(std::string event, bridge::Channel channel) {
    std::lock_guard lock(m_listeners_mutex);
    // Duplicates are not filtered: the same event and channel added twice is listed twice by
    // listeners_of(), until remove_listeners() drops both entries.
    m_listeners.push_back({std::move(event), std::move(channel)});
}

void NotificationState::remove_listeners(const std::string& event, std::uint32_t channel_id) {
    std::lock_guard lock(m_listeners_mutex);
    std::erase_if(m_listeners, [&](const Listener& listener) {
        return listener.event == event && listener.channel.id() == channel_id;
    });
}

bool NotificationState::has_listener(const std::string& event) const {
    std::lock_guard lock(m_listeners_mutex);
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [&](const Listener& listener) { return listener.event == event; });
}

std::vector<bridge::Channel> NotificationState::listeners_of(const std::string& event) const {
    std::lock_guard lock(m_listeners_mutex);
    std::vector<bridge::Channel> channels;
    for (const auto& listener : m_listeners) {
        if (listener.event == event) channels.push_back(listener.channel);
    }
    return channels;
}

}  // namespace tessik::services::notification
