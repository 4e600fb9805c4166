/*
 * Keeps page listeners in a table that leads from window label to event name to the listeners in
 * listen order, and turns each emit into deliveries for the documents it reaches. Event names are
 * checked before the lock is taken; the table, the id counter and the hand-over of deliveries then
 * share one mutex. A listener leaves the table through unlisten, or with its whole window when the
 * document registry reports a replacement.
 */
#include "bridge/events/event_hub.h"

#include <algorithm>

#include "bridge/events/event_name.h"
#include "bridge/events/event_scripts.h"

namespace tessik::bridge {

std::shared_ptr<EventHub> EventHub::create(std::shared_ptr<PageDocuments> documents) {
    std::shared_ptr<EventHub> hub(new EventHub(documents));
    // The hub owns documents, so the callback keeps a weak pointer to avoid an ownership cycle,
    // and does nothing once the hub is gone.
    documents->on_document_replaced([weak = std::weak_ptr(hub)](const std::string& window_label) {
        if (auto hub = weak.lock()) hub->forget_window(window_label);
    });
    return hub;
}

Expected<std::uint32_t> EventHub::listen(const PageDocument& page, const std::string& event, EventTarget target,
                                         std::uint32_t handler) {
    if (auto valid = validate_event_name(event); !valid) return unexpected(valid.error());
    std::lock_guard lock(m_mutex);
    // Drawn under the lock, so concurrent listens get different ids. An id drawn for a document
    // that is already gone is not reused for the next listener.
    const std::uint32_t id = m_next_id++;
    // A request that was still running when its document went away leaves
    // nothing behind that nobody could ever hear.
    if (!m_documents->is_current(page)) return id;
    // Recording and delivering happen under one lock, so no emit can find the new listener and
    // hand over its event ahead of the listener record.
    m_pages[page.window_label][event].push_back({id, target, page});
    m_documents->deliver(page, listen_delivery(event, id, target, handler));
    return id;
}

void EventHub::forget_window(const std::string& window_label) {
    std::lock_guard lock(m_mutex);
    m_pages.erase(window_label);
}

Status EventHub::unlisten(const std::string& window_label, const std::string& event, std::uint32_t event_id) {
    if (auto valid = validate_event_name(event); !valid) return valid;
    std::lock_guard lock(m_mutex);
    // Using find instead of operator[] keeps a request for an unknown window or event from leaving
    // an empty table behind.
    auto page = m_pages.find(window_label);
    if (page == m_pages.end()) return {};
    auto listeners = page->second.find(event);
    if (listeners == page->second.end()) return {};
    std::erase_if(listeners->second, [event_id](const Listener& listener) { return listener.id == event_id; });
    // The event's key goes with its last listener; the window's own entry stays until its document
    // is replaced.
    if (listeners->second.empty()) page->second.erase(listeners);
    return {};
}

Status EventHub::emit(const std::string& event, const Json& payload) {
    return emit_to(EventTarget::any(), event, payload);
}

Status EventHub::emit_to(const EventTarget& target, const std::string& event, const Json& payload) {
    if (auto valid = validate_event_name(event); !valid) return valid;
    std::lock_guard lock(m_mutex);
    for (const auto& [label, page] : m_pages) {
        auto listeners = page.find(event);
        if (listeners == page.end()) continue;
        // One delivery per document, in listen order; there is more than one
        // only while a late request of a replaced document is still around.
        std::vector<std::pair<PageDocument, std::vector<std::uint32_t>>> deliveries;
        for (const auto& listener : listeners->second) {
            if (!reaches(target, listener.target)) continue;
            // Listeners 3 and 5 of one document and 4 of another become two deliveries, with the
            // ids 3, 5 and the id 4.
            auto same = std::find_if(deliveries.begin(), deliveries.end(),
                                     [&](const auto& entry) { return entry.first == listener.document; });
            if (same == deliveries.end()) same = deliveries.insert(deliveries.end(), {listener.document, {}});
            same->second.push_back(listener.id);
        }
        // Each document receives the payload once with all its matching ids, and a page without a
        // matching listener is sent nothing.
        for (const auto& [document, ids] : deliveries) m_documents->deliver(document, emit_delivery(event, payload, ids));
    }
    return {};
}

std::vector<std::uint32_t> EventHub::listener_ids(const std::string& window_label, const std::string& event) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ids;
    auto page = m_pages.find(window_label);
    if (page == m_pages.end()) return ids;
    auto listeners = page->second.find(event);
    if (listeners == page->second.end()) return ids;
    for (const auto& listener : listeners->second) ids.push_back(listener.id);
    return ids;
}

}  // namespace tessik::bridge
