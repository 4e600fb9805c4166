// The page's notification options reach the notification service as JSON
// of any shape. Input: JSON text, given to each of the service's readers:
// the data of "notify", the action types of "register_action_types" and
// the records of "remove_active".
//
// Checks: a refusal says why; what is taken reads back the same. The echo
// of taken data lists every known key and is itself taken, echoing to the
// same; its text members are the page's. Taken action types and ids, written
// back as the page would send them, read as the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/notification/notification_data.h"

namespace {

namespace notification = tessik::services::notification;
using notification::Json;

void check(bool condition) {
    if (!condition) std::abort();
}

template <typename Value>
void check_refusal(const tessik::Expected<Value>& read) {
    if (!read) check(!read.error().message.empty());
}

void check_data(const Json& value) {
    auto data = notification::NotificationData::parse(value);
    check_refusal(data);
    if (!data) return;
    const auto echo = data->echo();
    check(echo.is_object() && echo.size() == 23);
    for (const auto& [key, member] : value.items()) {
        if (member.is_string()) check(echo.contains(key) ? data->text(key.c_str()) == member.get<std::string>() : true);
    }
    auto again = notification::NotificationData::parse(echo);
    check(again && again->echo() == echo);
    (void)echo.dump();
}

// A list reader's result: a refusal says why, and what is taken has an
// item for each of the page's.
template <typename Read>
auto read_list(Read read, const Json& value) {
    auto list = read(value);
    check_refusal(list);
    if (list) check(list->size() == value.size());
    return list;
}

void check_action_types(const Json& value) {
    auto types = read_list(notification::parse_action_types, value);
    if (!types) return;
    Json written = Json::array();
    for (const auto& type : *types) {
        Json actions = Json::array();
        for (const auto& action : type.actions) actions.push_back({{"id", action.id}, {"title", action.title}});
        written.push_back({{"id", type.id}, {"actions", actions}});
    }
    auto again = notification::parse_action_types(written);
    check(again && again->size() == types->size());
    for (std::size_t i = 0; i < types->size(); ++i) {
        const auto& a = (*types)[i];
        const auto& b = (*again)[i];
        check(a.id == b.id && a.actions.size() == b.actions.size());
        for (std::size_t j = 0; j < a.actions.size(); ++j) {
            check(a.actions[j].id == b.actions[j].id && a.actions[j].title == b.actions[j].title);
        }
    }
}

void check_ids(const Json& value) {
    auto ids = read_list(notification::parse_notification_ids, value);
    if (!ids) return;
    Json written = Json::array();
    for (std::size_t i = 0; i < ids->size(); ++i) {
        check(value[i]["id"].get<std::int64_t>() == (*ids)[i]);
        written.push_back({{"id", (*ids)[i]}});
    }
    auto again = notification::parse_notification_ids(written);
    check(again && *again == *ids);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    check_data(value);
    check_action_types(value);
    check_ids(value);
    return 0;
}
