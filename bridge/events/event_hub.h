#pragma once

// The host's side of events: the table of page listeners, and emitting to
// them. Any thread may call it; the table's lock is held only while the
// table is read or changed, and page scripts are handed to the main thread
// under it, so each page sees listens and emits in the order the table saw
// them.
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
#include "shell/shell.h"

namespace tessik::bridge {

class EventHub {
public:
    explicit EventHub(shell::Shell& shell) : m_shell(shell) {}

    // Records a listener of the page in window_label and runs the listen
    // script there; the event id, unique in this process.
    Expected<std::uint32_t> listen(const std::string& window_label, const std::string& event, EventTarget target,
                                   std::uint32_t handler);
    // Forgets the listener; an unknown one is no error.
    Status unlisten(const std::string& window_label, const std::string& event, std::uint32_t event_id);

    Status emit(const std::string& event, const Json& payload);
    Status emit_to(const EventTarget& target, const std::string& event, const Json& payload);

    // The listeners of a page for an event, for tests and diagnostics.
    std::vector<std::uint32_t> listener_ids(const std::string& window_label, const std::string& event) const;

private:
    struct Listener {
        std::uint32_t id;
        EventTarget target;
    };
    using PageListeners = std::map<std::string, std::vector<Listener>, std::less<>>;

    void evaluate(const std::string& window_label, std::string script) const;

    shell::Shell& m_shell;
    mutable std::mutex m_mutex;
    std::uint32_t m_next_id = 1;
    std::map<std::string, PageListeners, std::less<>> m_pages;  // by window label
};

}  // namespace tessik::bridge
