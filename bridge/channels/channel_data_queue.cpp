#include "bridge/channels/channel_data_queue.h"

#include <atomic>

namespace tessik::bridge {

namespace {

std::atomic<std::uint32_t> next_data_id{0};

}  // namespace

std::uint32_t ChannelDataQueue::push(std::string window_label, Payload message) {
    const std::uint32_t id = next_data_id.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    m_entries.insert_or_assign(id, Entry{std::move(window_label), std::move(message)});
    return id;
}

std::optional<Payload> ChannelDataQueue::take(std::uint32_t data_id, const std::string& window_label) {
    std::lock_guard lock(m_mutex);
    auto entry = m_entries.find(data_id);
    if (entry == m_entries.end() || entry->second.window_label != window_label) return std::nullopt;
    Payload message = std::move(entry->second.message);
    m_entries.erase(entry);
    return message;
}

std::size_t ChannelDataQueue::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace tessik::bridge
