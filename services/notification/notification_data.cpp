/*
 * Validates JSON from the page against tables of known keys and turns it into typed values.
 * check_record walks a table, check_kind checks one value, and check_list applies a check to each
 * item, so a nested list of records comes back to check_record with another table. The parse
 * functions finish the whole check before they read anything, which is why their later reads need
 * no tests of type or presence. NotificationData keeps only known, non-null members, and echo()
 * fills the gaps from the same table.
 */
#include "services/notification/notification_data.h"

#include <functional>
#include <limits>

namespace tessik::services::notification {

namespace {

// Attachments and ActionList are lists of records with tables of their own; Any accepts whatever
// value is there.
enum class Kind { Int32, String, Boolean, Object, StringList, Attachments, ActionList, Any };

struct Member {
    const char* key;
    Kind kind;
    // Whether a record without it is malformed.
    bool required = false;
};

// In the order the members are written back out.
const Member notification_members[] = {
    {"id", Kind::Int32},
    {"channelId", Kind::String},
    {"title", Kind::String},
    {"body", Kind::String},
    {"schedule", Kind::Object},
    {"largeBody", Kind::String},
    {"summary", Kind::String},
    {"actionTypeId", Kind::String},
    {"group", Kind::String},
    {"groupSummary", Kind::Boolean},
    {"sound", Kind::String},
    {"inboxLines", Kind::StringList},
    {"icon", Kind::String},
    {"largeIcon", Kind::String},
    {"iconColor", Kind::String},
    {"attachments", Kind::Attachments},
    {"extra", Kind::Object},
    {"ongoing", Kind::Boolean},
    {"autoCancel", Kind::Boolean},
    {"silent", Kind::Boolean},
    {"when", Kind::Any},
    {"usesChronometer", Kind::Boolean},
    {"chronometerCountDown", Kind::Boolean},
};

const Member attachment_members[] = {
    {"id", Kind::String, true},
    {"url", Kind::String, true},
};

// parse_action_types keeps `id` and `actions`, and of each action `id` and `title`. The other keys
// in this table and the next are checked for their type and then dropped.
const Member action_type_members[] = {
    {"id", Kind::String, true},
    {"actions", Kind::ActionList, true},
    {"hiddenPreviewsBodyPlaceholder", Kind::String},
    {"customDismissAction", Kind::Boolean},
    {"allowInCarPlay", Kind::Boolean},
    {"hiddenPreviewsShowTitle", Kind::Boolean},
    {"hiddenPreviewsShowSubtitle", Kind::Boolean},
};

const Member action_members[] = {
    {"id", Kind::String, true},
    {"title", Kind::String, true},
    {"requiresAuthentication", Kind::Boolean},
    {"foreground", Kind::Boolean},
    {"destructive", Kind::Boolean},
    {"input", Kind::Boolean},
    {"inputButtonTitle", Kind::String},
    {"inputPlaceholder", Kind::String},
};

const Member notification_id_members[] = {
    {"id", Kind::Int32, true},
};

// Declared ahead because check_kind and check_record call each other.
template <std::size_t N>
Status check_record(const Json& value, const Member (&members)[N]);

// Stops at the first bad item and returns its error unchanged, without the item's position. An
// empty list passes.
Status check_list(const Json& value, const char* what, const std::function<Status(const Json&)>& check_item) {
    if (!value.is_array()) return fail("expected a list of " + std::string(what) + ", found " + value.dump());
    for (const auto& item : value) {
        if (auto status = check_item(item); !status) return status;
    }
    return {};
}

Status check_kind(const Json& value, Kind kind) {
    auto expected = [&](const char* what) { return fail(std::string("expected ") + what + ", found " + value.dump()); };
    switch (kind) {
        case Kind::Int32:
            if (!value.is_number_integer()) return expected("a 32-bit integer");
            // Unsigned values are compared as unsigned: read as int64, 18446744073709551615 would
            // become -1 and pass. So 2147483647 is accepted and 2147483648 refused. A number
            // written as 3.0 is not an integer and was refused above.
            if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                           : value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                                 value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
                return expected("a 32-bit integer");
            }
            return {};
        case Kind::String: return value.is_string() ? Status{} : expected("a string");
        case Kind::Boolean: return value.is_boolean() ? Status{} : expected("a boolean");
        case Kind::Object: return value.is_object() ? Status{} : expected("an object");
        case Kind::StringList:
            return check_list(value, "strings", [](const Json& item) { return check_kind(item, Kind::String); });
        case Kind::Attachments:
            return check_list(value, "attachments", [](const Json& item) { return check_record(item, attachment_members); });
        case Kind::ActionList:
            return check_list(value, "actions", [](const Json& item) { return check_record(item, action_members); });
        case Kind::Any: return {};
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return {};
}

template <std::size_t N>
Status check_record(const Json& value, const Member (&members)[N]) {
    if (!value.is_object()) return fail("expected an object, found " + value.dump());
    for (const auto& member : members) {
        auto found = value.find(member.key);
        // Null counts as absent: an optional member passes, and a required one is reported as
        // missing, not as the wrong type.
        if (found == value.end() || found->is_null()) {
            if (member.required) return fail(std::string("missing field `") + member.key + "`");
            continue;
        }
        if (auto status = check_kind(*found, member.kind); !status) {
            // Messages nest on the way out: an attachment without `url` ends as "invalid type for
            // `attachments`: missing field `url`".
            return fail(std::string("invalid type for `") + member.key + "`: " + status.error().message);
        }
    }
    return {};
}

// The key is tested before the kind because `schedule` and `extra` are both objects, yet the first
// defaults to null and the second to an empty object.
Json default_of(const Member& member) {
    if (member.key == std::string_view("id")) return 0;
    if (member.key == std::string_view("extra")) return Json::object();
    switch (member.kind) {
        case Kind::Boolean: return false;
        case Kind::StringList:
        case Kind::Attachments:
        case Kind::ActionList: return Json::array();
        default: return nullptr;
    }
}

}  // namespace

Expected<NotificationData> NotificationData::parse(const Json& value) {
    if (auto status = check_record(value, notification_members); !status) return unexpected(status.error());
    Json members = Json::object();
    for (const auto& member : notification_members) {
        auto found = value.find(member.key);
        // Dropping nulls here lets echo() take any member it finds as a real value and use the
        // default only when the key is absent.
        if (found != value.end() && !found->is_null()) members[member.key] = *found;
    }
    return NotificationData(std::move(members));
}

std::optional<std::string> NotificationData::text(const char* key) const {
    auto found = m_members.find(key);
    // The string test also covers a known key of another kind: asking for `id` gives nothing
    // instead of throwing.
    if (found == m_members.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

Json NotificationData::echo() const {
    Json echo = Json::object();
    for (const auto& member : notification_members) {
        auto found = m_members.find(member.key);
        echo[member.key] = found != m_members.end() ? *found : default_of(member);
    }
    return echo;
}

// The list is checked in full first, so one malformed action refuses every type in it and no
// partial result is returned. at() and get() below then find what they ask for.
Expected<std::vector<ActionType>> parse_action_types(const Json& value) {
    auto status = check_list(value, "action types", [](const Json& item) { return check_record(item, action_type_members); });
    if (!status) return unexpected(status.error());
    std::vector<ActionType> types;
    for (const auto& item : value) {
        ActionType type{item.at("id").get<std::string>(), {}};
        for (const auto& action : item.at("actions")) {
            type.actions.push_back({action.at("id").get<std::string>(), action.at("title").get<std::string>()});
        }
        types.push_back(std::move(type));
    }
    return types;
}

// Checks first and reads afterwards, like parse_action_types. Duplicates are kept: two records
// with `id` 7 give 7 twice.
Expected<std::vector<std::int32_t>> parse_notification_ids(const Json& value) {
    auto status =
        check_list(value, "notifications", [](const Json& item) { return check_record(item, notification_id_members); });
    if (!status) return unexpected(status.error());
    std::vector<std::int32_t> ids;
    for (const auto& item : value) ids.push_back(item.at("id").get<std::int32_t>());
    return ids;
}

}  // namespace tessik::services::notification
