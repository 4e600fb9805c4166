#pragma once

// Channel messages too large to evaluate in the page wait here until the
// page fetches them, each exactly once. A message is handed only to the
// window it was queued for: the data ids count up, and another page must
// not read what it can guess.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/command.h"

namespace tessik::bridge {

class ChannelDataQueue {
public:
    // The data id comes from a counter shared by the whole process.
    std::uint32_t push(std::string window_label, Payload message);
    // Takes the message out; nothing when none is queued under the id for
    // that window.
    std::optional<Payload> take(std::uint32_t data_id, const std::string& window_label);
    std::size_t size() const;

private:
    struct Entry {
        std::string window_label;
        Payload message;
    };
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, Entry> m_entries;
};

}  // namespace tessik::bridge
