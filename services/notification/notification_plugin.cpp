#include "services/notification/notification_plugin.h"

#include <memory>
#include <string>

#include "bridge/plugin_context.h"

namespace tessik::services::notification::embedded {
extern const unsigned char notification_shim[];
extern const std::size_t notification_shim_size;
}  // namespace tessik::services::notification::embedded

namespace tessik::services::notification {

namespace {

using bridge::CommandContext;
using bridge::CommandResult;

// The argument under key, checked by parse; a malformed one is reported
// the way the bridge reports any argument of the wrong shape.
template <class Parse>
auto parsed_argument(CommandContext& context, const std::string& key, Parse parse)
    -> decltype(parse(std::declval<const Json&>())) {
    auto value = context.required<Json>(key);
    if (!value) return unexpected(value.error());
    auto parsed = parse(*value);
    if (!parsed) {
        return fail("invalid args `" + key + "` for command `" + context.request().command +
                    "`: " + parsed.error().message);
    }
    return parsed;
}

std::string shim_source() {
    return std::string(reinterpret_cast<const char*>(embedded::notification_shim), embedded::notification_shim_size);
}

}  // namespace

bridge::Plugin make_notification_plugin(NotificationSettings settings) {
    auto service = std::make_shared<NotificationService>(std::move(settings));
    // Set once while the application is built, before any command runs.
    auto channels = std::make_shared<std::shared_ptr<bridge::ChannelDataQueue>>();

    bridge::Plugin plugin;
    plugin.name = "notification";
    plugin.page_script = shim_source();
    plugin.initialise = [service, channels](bridge::PluginContext& context) -> Status {
        service->attach(context.desktop.notifier, context.log);
        *channels = context.channels;
        return {};
    };

    // Settles once the desktop has taken the notification or refused it,
    // within the notifier's bounded wait: a notification that was not
    // shown is never reported as shown. The wait is on the blocking pool,
    // away from the page's other commands.
    plugin.commands["notify"] = bridge::Command(
        [service](CommandContext& context) -> CommandResult {
            auto data = parsed_argument(context, "options", NotificationData::parse);
            if (!data) return unexpected(data.error());
            if (auto posted = service->notify(*data); !posted) return unexpected(posted.error());
            return bridge::null_result();
        },
        bridge::RunsOn::Blocking);
    // The desktop shows every application's notifications unasked.
    plugin.commands["request_permission"] = [](CommandContext&) -> CommandResult {
        return bridge::Payload{Json("granted")};
    };
    plugin.commands["is_permission_granted"] = [](CommandContext&) -> CommandResult {
        return bridge::Payload{Json(true)};
    };
    plugin.commands["register_action_types"] = [service](CommandContext& context) -> CommandResult {
        auto types = parsed_argument(context, "types", parse_action_types);
        if (!types) return unexpected(types.error());
        service->state().register_action_types(std::move(*types));
        return bridge::null_result();
    };
    // Shown notifications stay until the user or the desktop ends them.
    plugin.commands["remove_active"] = [](CommandContext& context) -> CommandResult {
        auto ids = parsed_argument(context, "notifications", parse_notification_ids);
        if (!ids) return unexpected(ids.error());
        return bridge::null_result();
    };
    plugin.commands["register_listener"] = [service, channels](CommandContext& context) -> CommandResult {
        auto event = context.required<std::string>("event");
        if (!event) return unexpected(event.error());
        if (!*channels) return fail("page channels are not available");
        auto handler = bridge::Channel::from_argument(context, "handler", *channels);
        if (!handler) return unexpected(handler.error());
        service->state().add_listener(std::move(*event), std::move(*handler));
        return bridge::null_result();
    };
    plugin.commands["remove_listener"] = [service](CommandContext& context) -> CommandResult {
        auto event = context.required<std::string>("event");
        if (!event) return unexpected(event.error());
        auto channel_id = context.required<std::uint32_t>("channelId");
        if (!channel_id) return unexpected(channel_id.error());
        service->state().remove_listeners(*event, *channel_id);
        return bridge::null_result();
    };
    return plugin;
}

}  // namespace tessik::services::notification
