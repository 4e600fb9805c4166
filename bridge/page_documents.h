#pragma once

// Which document of a window a request came from, and the one way back to
// it. A document is named by the token its bridge world drew at its start;
// the window counts the documents its main frame commits, and counts one
// more when its web process ends, taking the document along. Whatever the host
// sends a page (replies on the message path, listener records, events,
// channel messages) is bound to the document that asked for it: it is
// dropped once the window has moved on, and the page's bridge world lets
// through only what names its own token.
//
//   documents->deliver(request_document, delivery_call("callback", {id, value}));

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/page_document.h"
#include "shell/shell.h"

namespace tessik::bridge {

class PageDocuments : public std::enable_shared_from_this<PageDocuments> {
public:
    // Listens for the shell's document commits and ended web processes;
    // create it before any window.
    static std::shared_ptr<PageDocuments> attach(shell::Shell& shell);

    // The document a request from window_label with token comes from.
    PageDocument document(const std::string& window_label, const std::string& token) const;
    bool is_current(const PageDocument& document) const;

    // Runs on the main thread after a window committed a new document or
    // lost its web process, so that what was kept for the old one can go.
    void on_document_replaced(std::function<void(const std::string& window_label)> listener);

    // Queues call on the main thread, where it runs in the bridge world of
    // the window's document if that is still the document it names.
    void deliver(const PageDocument& document, std::string call) const;

private:
    explicit PageDocuments(shell::Shell& shell) : m_shell(shell) {}
    void replaced(const std::string& window_label);

    shell::Shell& m_shell;
    mutable std::mutex m_mutex;
    std::map<std::string, std::uint64_t, std::less<>> m_generations;
    std::vector<std::function<void(const std::string&)>> m_listeners;
};

}  // namespace tessik::bridge
