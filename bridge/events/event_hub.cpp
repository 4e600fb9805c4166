#include "bridge/events/event_hub.h"

#include <algorithm>

#include "bridge/events/event_name.h"
#include "bridge/events/event_scripts.h"

namespace tessik::bridge {

Expected<std::uint32_t> EventHub::listen(const std::string& window_label, const std::string& event, EventTarget target,
                                         std::uint32_t handler) {
    if (auto valid = validate_event_name(event); !valid) return unexpected(valid.error());
    std::lock_guard lock(m_mutex);
    const std::uint32_t id = m_next_id++;
    m_pages[window_label][event].push_back({id, target});
    evaluate(window_label, listen_script(event, id, target, handler));
    return id;
}

Status EventHub::unlisten(const std::string& window_label, const std::string& event, std::uint32_t event_id) {
    if (auto valid = validate_event_name(event); !valid) return valid;
    std::lock_guard lock(m_mutex);
    auto page = m_pages.find(window_label);
    if (page == m_pages.end()) return {};
    auto listeners = page->second.find(event);
    if (listeners == page->second.end()) return {};
    std::erase_if(listeners->second, [event_id](const Listener& listener) { return listener.id == event_id; });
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
        std::vector<std::uint32_t> ids;
        for (const auto& listener : listeners->second) {
            if (reaches(target, listener.target)) ids.push_back(listener.id);
        }
        if (!ids.empty()) evaluate(label, emit_script(event, payload, ids));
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

void EventHub::evaluate(const std::string& window_label, std::string script) const {
    // dispatch only queues, so holding the table's lock here waits for no
    // other thread.
    m_shell.dispatch([&shell = m_shell, window_label, script = std::move(script)] {
        if (shell::Window* window = shell.window(window_label)) window->evaluate_script(script);
    });
}

}  // namespace tessik::bridge
