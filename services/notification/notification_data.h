#pragma once

// What the page hands "notify" and "register_action_types", checked key by
// key. Unknown keys are ignored; a known key of the wrong type, or a
// required one missing, is an error whose text says which.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bridge/command.h"

namespace tessik::services::notification {

using bridge::Json;

// The notification data as the page sent it. Most members only travel back
// to the page in the "actionPerformed" payload, so they are kept as JSON.
class NotificationData {
public:
    static Expected<NotificationData> parse(const Json& value);

    // A string member; nothing when absent or null.
    std::optional<std::string> text(const char* key) const;

    // Every key the data knows, in their fixed order: what the page sent,
    // and for an absent or null member its default (null for a string, an
    // object or `when`; false for a boolean; an empty list; 0 for `id`; an
    // empty object for `extra`).
    Json echo() const;

private:
    explicit NotificationData(Json members) : m_members(std::move(members)) {}
    Json m_members;
};

struct Action {
    std::string id;
    std::string title;
};

struct ActionType {
    std::string id;
    std::vector<Action> actions;
};

Expected<std::vector<ActionType>> parse_action_types(const Json& value);

// The ids of a "remove_active" list of records.
Expected<std::vector<std::int32_t>> parse_notification_ids(const Json& value);

}  // namespace tessik::services::notification
