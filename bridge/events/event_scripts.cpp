/*
 * Builds the comma-separated argument text of the two event deliveries, a quoted tag first and its
 * fields after it. Names, targets, payloads and id lists go through script_json, while single ids
 * and handlers are written as plain decimal numbers.
 */
#include "bridge/events/event_scripts.h"

#include "bridge/script_template.h"

namespace tessik::bridge {

std::string listen_delivery(const std::string& event, std::uint32_t event_id, const EventTarget& target,
                            std::uint32_t handler) {
    return "\"listen\", " + script_json(Json(event)) + ", " + std::to_string(event_id) + ", " +
           script_json(to_json(target)) + ", " + std::to_string(handler);
}

std::string emit_delivery(const std::string& event, const Json& payload, const std::vector<std::uint32_t>& event_ids) {
    return "\"emit\", " + script_json(Json(event)) + ", " + script_json(payload) + ", " + script_json(Json(event_ids));
}

}  // namespace tessik::bridge
