#pragma once

// What the host sends a page for events, as deliveries (see PageDocuments):
// a listener record for the page's registry, and an emitted event with the
// ids of the listeners it is for.

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/command.h"
#include "bridge/events/event_target.h"

namespace tessik::bridge {

std::string listen_delivery(const std::string& event, std::uint32_t event_id, const EventTarget& target,
                            std::uint32_t handler);

std::string emit_delivery(const std::string& event, const Json& payload, const std::vector<std::uint32_t>& event_ids);

}  // namespace tessik::bridge
