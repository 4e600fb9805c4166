#pragma once

// Channel messages too large to evaluate in the page wait here until the
// page fetches them, each exactly once. A message is handed only to the
// document it was queued for, under an id nobody can guess, and what a
// window's replaced document never fetched is dropped with it.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/command.h"
#include "bridge/page_documents.h"

namespace tessik::bridge {

class ChannelDataQueue {
public:
    static std::shared_ptr<ChannelDataQueue> create(std::shared_ptr<PageDocuments> documents);

    // The data id: 128 random bits as 32 hex digits.
    Expected<std::string> push(const PageDocument& page, Payload message);
    // Takes the message out; nothing when none is queued under the id for
    // that document.
    std::optional<Payload> take(const std::string& data_id, const PageDocument& page);
    std::size_t size() const;

    const std::shared_ptr<PageDocuments>& documents() const { return m_documents; }

private:
    explicit ChannelDataQueue(std::shared_ptr<PageDocuments> documents) : m_documents(std::move(documents)) {}
    void forget_window(const std::string& window_label);

    struct Entry {
        PageDocument page;
        Payload message;
    };
    std::shared_ptr<PageDocuments> m_documents;
    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace tessik::bridge
