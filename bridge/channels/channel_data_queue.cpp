/*
 * Keeps channel payloads in one mutex-guarded map keyed by a random id. A payload is stored by
 * push together with the document it is meant for, and take moves it out and erases it under the
 * same lock. Entries not taken by then are dropped when the document registry reports that their
 * window's document was replaced.
 */
#include "bridge/channels/channel_data_queue.h"

#include <array>

#include "base/entropy.h"

namespace tessik::bridge {

namespace {

Expected<std::string> random_data_id() {
    std::array<std::uint8_t, 16> bytes{};
    if (auto status = base::fill_random(bytes); !status) return unexpected(status.error());
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    // The high nibble goes first, so the byte 0x3a becomes "3a" and the 16 bytes give 32 digits.
    for (std::uint8_t byte : bytes) {
        id.push_back(digits[byte >> 4]);
        id.push_back(digits[byte & 0xf]);
    }
    return id;
}

}  // namespace

std::shared_ptr<ChannelDataQueue> ChannelDataQueue::create(std::shared_ptr<PageDocuments> documents) {
    std::shared_ptr<ChannelDataQueue> queue(new ChannelDataQueue(documents));
    // The queue owns documents, so a strong pointer to the queue stored in this callback would tie
    // the two in an ownership cycle.
    documents->on_document_replaced([weak = std::weak_ptr(queue)](const std::string& window_label) {
        if (auto queue = weak.lock()) queue->forget_window(window_label);
    });
    return queue;
}

Expected<std::string> ChannelDataQueue::push(const PageDocument& page, Payload message) {
    auto id = random_data_id();
    if (!id) return id;
    // Nobody could fetch it once its document is gone.
    if (!m_documents->is_current(page)) return id;
    std::lock_guard lock(m_mutex);
    m_entries.insert_or_assign(*id, Entry{page, std::move(message)});
    return id;
}

std::optional<Payload> ChannelDataQueue::take(const std::string& data_id, const PageDocument& page) {
    std::lock_guard lock(m_mutex);
    auto entry = m_entries.find(data_id);
    // An id presented by another document gets the same answer as an unknown one, and the entry
    // stays for the document it belongs to.
    if (entry == m_entries.end() || entry->second.page.window_label != page.window_label ||
        entry->second.page.token != page.token) {
        return std::nullopt;
    }
    Payload message = std::move(entry->second.message);
    m_entries.erase(entry);
    return message;
}

std::size_t ChannelDataQueue::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void ChannelDataQueue::forget_window(const std::string& window_label) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const auto& entry) { return entry.second.page.window_label == window_label; });
}

}  // namespace tessik::bridge
