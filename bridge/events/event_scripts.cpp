#include "bridge/events/event_scripts.h"

#include "bridge/script_sources.h"
#include "bridge/script_template.h"

namespace tessik::bridge {

std::string listen_script(const std::string& event, std::uint32_t event_id, const EventTarget& target,
                          std::uint32_t handler) {
    const std::string name = script_json(Json(event));
    const std::string id = std::to_string(event_id);
    const std::string target_text = script_json(to_json(target));
    const std::string handler_text = std::to_string(handler);
    return render_script(script_source(ScriptSource::Listen), {{"__TESSIK_EVENT__", name},
                                                               {"__TESSIK_EVENT_ID__", id},
                                                               {"__TESSIK_TARGET__", target_text},
                                                               {"__TESSIK_HANDLER__", handler_text}});
}

std::string emit_script(const std::string& event, const Json& payload, const std::vector<std::uint32_t>& event_ids) {
    const std::string payload_text = script_json(payload);
    const std::string ids = script_json(Json(event_ids));
    return render_script(script_source(ScriptSource::Emit),
                         {{"__TESSIK_EVENT__", event}, {"__TESSIK_PAYLOAD__", payload_text}, {"__TESSIK_IDS__", ids}});
}

}  // namespace tessik::bridge
