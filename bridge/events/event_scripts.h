#pragma once

// The host-to-page scripts of events. Names must have passed
// validate_event_name(): the emit script quotes them with single quotes.

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/command.h"
#include "bridge/events/event_target.h"

namespace tessik::bridge {

std::string listen_script(const std::string& event, std::uint32_t event_id, const EventTarget& target,
                          std::uint32_t handler);

std::string emit_script(const std::string& event, const Json& payload, const std::vector<std::uint32_t>& event_ids);

}  // namespace tessik::bridge
