#include "bridge/page_documents.h"

#include "bridge/script_template.h"

namespace tessik::bridge {

std::shared_ptr<PageDocuments> PageDocuments::attach(shell::Shell& shell) {
    std::shared_ptr<PageDocuments> documents(new PageDocuments(shell));
    shell.add_window_event_listener([weak = std::weak_ptr(documents)](shell::Window& window, shell::WindowEvent& event) {
        // A web process that ended took its document along: nothing may
        // wait for it, nor reach whatever the window shows next.
        if (event.kind != shell::WindowEventKind::DocumentCommitted &&
            event.kind != shell::WindowEventKind::WebProcessTerminated) {
            return;
        }
        if (auto documents = weak.lock()) documents->replaced(window.label());
    });
    return documents;
}

PageDocument PageDocuments::document(const std::string& window_label, const std::string& token) const {
    std::lock_guard lock(m_mutex);
    auto found = m_generations.find(window_label);
    return {window_label, token, found == m_generations.end() ? 0 : found->second};
}

bool PageDocuments::is_current(const PageDocument& document) const {
    std::lock_guard lock(m_mutex);
    auto found = m_generations.find(document.window_label);
    return document.generation == (found == m_generations.end() ? 0 : found->second);
}

void PageDocuments::on_document_replaced(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(listener));
}

void PageDocuments::replaced(const std::string& window_label) {
    std::vector<std::function<void(const std::string&)>> listeners;
    {
        std::lock_guard lock(m_mutex);
        ++m_generations[window_label];
        listeners = m_listeners;
    }
    for (const auto& listener : listeners) listener(window_label);
}

void PageDocuments::deliver(const PageDocument& document, std::string call) const {
    // Put together by the caller's thread, not the main one. A call made
    // with room to spare (a large reply's) takes its head in place: the
    // megabytes move within their buffer instead of into a new one.
    std::string script = std::move(call);
    script.insert(0, "__tessikDeliver(" + script_json(nlohmann::json(document.token)) + ", ");
    script += ')';
    // The check runs on the main thread, in order with the commits, so a
    // delivery queued before a navigation cannot land in the next document.
    m_shell.dispatch([self = shared_from_this(), document, script = std::move(script)] {
        if (!self->is_current(document)) return;
        if (shell::Window* window = self->m_shell.window(document.window_label)) {
            window->evaluate_script(script, shell::ScriptWorld::Bridge);
        }
    });
}

}  // namespace tessik::bridge
