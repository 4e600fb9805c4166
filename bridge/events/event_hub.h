#pragma once

// The host's side of events: the table of page listeners, and emitting to
// them. Any thread may call it; the table's lock is held only while the
// table is read or changed, and deliveries are handed to the main thread
// under it, so each page sees listens and emits in the order the table saw
// them. A listener belongs to the document that asked for it and is
// forgotten when its window commits a new document.
//
//   hub->emit("deep-link://new-url", urls);                      // every target
//   hub->emit_to(EventTarget::window("main"), "tessik://focus", nullptr);

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bridge/command.h"
#include "bridge/events/event_target.h"
#include "bridge/page_documents.h"

namespace tessik::bridge {

class EventHub {
public:
    static std::shared_ptr<EventHub> create(std::shared_ptr<PageDocuments> documents);

    // Records a listener of the page and sends it the listener record; the
    // event id, unique in this process.
    Expected<std::uint32_t> listen(const PageDocument& page, const std::string& event, EventTarget target,
                                   std::uint32_t handler);
    // Forgets the listener; an unknown one is no error.
    Status unlisten(const std::string& window_label, const std::string& event, std::uint32_t event_id);

    Status emit(const std::string& event, const Json& payload);
    Status emit_to(const EventTarget& target, const std::string& event, const Json& payload);

    // The listeners of a page for an event, for tests and diagnostics.
    std::vector<std::uint32_t> listener_ids(const std::string& window_label, const std::string& event) const;

private:
    explicit EventHub(std::shared_ptr<PageDocuments> documents) : m_documents(std::move(documents)) {}
    void forget_window(const std::string& window_label);

    struct Listener {
        std::uint32_t id;
        EventTarget target;
        PageDocument document;
    };
    using PageListeners = std::map<std::string, std::vector<Listener>, std::less<>>;

    std::shared_ptr<PageDocuments> m_documents;
    mutable std::mutex m_mutex;
    std::uint32_t m_next_id = 1;
    std::map<std::string, PageListeners, std::less<>> m_pages;  // by window label
};

}  // namespace tessik::bridge
