/*
 * Provides a plugin whose commands exercise the bridge from a page: echoing bodies, reading
 * headers, failing on purpose, emitting events and streaming channel data. bridge_test_plugin
 * builds the command table first; the event hub and channel queue arrive later, when initialise
 * stores them in a state object the command closures share. Some commands are borrowed from the
 * program's own plugins. grant_with_test_plugin makes the matching permissions, so a command added
 * to the table must also be named there.
 */
#include "bridge/testing/bridge_test_plugin.h"

#include "bridge/channels/channel.h"
#include "bridge/events/event_target.h"
#include "bridge/plugin_context.h"
#include "permissions/shipped_catalogue.h"
#include "web/url.h"

namespace tessik::bridge::testing {

namespace {

// Returns the body as the payload it was read into, so JSON comes back as JSON and bytes as bytes.
CommandResult echo(CommandContext& context) { return context.request().body; }

CommandResult header(CommandContext& context) {
    auto name = context.required<std::string>("name");
    if (!name) return unexpected(name.error());
    auto value = context.request().header(*name);
    // A header the request does not carry is answered with null, not with an error.
    return Payload{value ? Json(*value) : Json(nullptr)};
}

CommandResult failure(CommandContext& context) {
    auto message = context.required<std::string>("message");
    if (!message) return unexpected(message.error());
    return fail(*message);
}

CommandResult emit(CommandContext& context, EventHub& hub) {
    auto event = context.required<std::string>("event");
    if (!event) return unexpected(event.error());
    auto payload = context.optional<Json>("payload");
    auto target_json = context.optional<Json>("target");
    auto count = context.optional<std::uint32_t>("count");
    // An argument left out is fine and takes its default further down; this catches those that
    // could not be read as the type asked for.
    if (!payload || !target_json || !count) return fail("invalid emit arguments");
    std::optional<EventTarget> target;
    if (*target_json) {
        auto parsed = parse_event_target(**target_json);
        if (!parsed) return unexpected(parsed.error());
        target = *parsed;
    }
    const Json value = payload->value_or(Json(nullptr));
    // One event is sent when no count is given, and none for a count of 0. The first failed emit
    // ends the loop, so earlier events may already be out.
    for (std::uint32_t i = 0; i < count->value_or(1); ++i) {
        Status status = target ? hub.emit_to(*target, *event, value) : hub.emit(*event, value);
        if (!status) return unexpected(status.error());
    }
    return null_result();
}

CommandResult stream(CommandContext& context, const std::shared_ptr<ChannelDataQueue>& queue) {
    auto channel = Channel::from_argument(context, "channel", queue);
    if (!channel) return unexpected(channel.error());
    auto messages = context.optional<std::vector<Json>>("messages");
    auto byte_lengths = context.optional<std::vector<std::uint32_t>>("bytes");
    auto repeat = context.optional<std::uint32_t>("repeat");
    if (!messages || !byte_lengths || !repeat) return fail("invalid stream arguments");
    // Each round sends all JSON messages first and then the byte blocks, in the order given, so
    // the page can predict the whole sequence. With repeat 2, one message and one length it gets
    // message, block, message, block.
    for (std::uint32_t round = 0; round < repeat->value_or(1); ++round) {
        for (const auto& message : messages->value_or(std::vector<Json>{})) channel->send(Payload{message});
        for (std::uint32_t length : byte_lengths->value_or(std::vector<std::uint32_t>{})) {
            Bytes bytes(length);
            // The content follows from index and length, so the receiver can check it without a
            // copy: length 3 gives 3, 10, 17, and values wrap at 256.
            for (std::uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + length);
            channel->send(Payload{std::move(bytes)});
        }
    }
    channel->close();
    return null_result();
}

// Returns a copy of the program's command, looked up by plugin and command name. If there is no
// such command the result is a command that fails with a message naming both, so the gap shows
// when it is called and not while the plugin is built.
Command borrowed(const BorrowedCommand& wanted, const std::vector<Plugin>& program_plugins) {
    for (const Plugin& plugin : program_plugins) {
        if (plugin.name != wanted.plugin) continue;
        if (auto found = plugin.commands.find(wanted.command); found != plugin.commands.end()) return found->second;
    }
    const std::string missing =
        std::string("the program has no plugin ") + wanted.plugin + " with a command " + wanted.command;
    return [missing](CommandContext&) -> CommandResult { return fail(missing); };
}

}  // namespace

Plugin bridge_test_plugin(TestPluginLinks links) {
    // Filled in when the plugin is initialised.
    struct Reach {
        std::shared_ptr<EventHub> events;
        std::shared_ptr<ChannelDataQueue> channels;
    };
    // Shared ownership lets the closures be created before the services exist and keeps the object
    // alive in every copy of the plugin.
    auto reach = std::make_shared<Reach>();
    Plugin plugin;
    plugin.name = test_plugin_name;
    plugin.commands["echo"] = echo;
    plugin.commands["header"] = header;
    plugin.commands["fail"] = failure;
    // Dereferences the hub, so initialise must have run with a context that has one;
    // shell_only_context leaves it null.
    plugin.commands["emit"] = [reach](CommandContext& context) { return emit(context, *reach->events); };
    plugin.commands["stream"] = [reach](CommandContext& context) { return stream(context, reach->channels); };
    plugin.commands["queued_channel_data"] = [reach](CommandContext&) -> CommandResult {
        return Payload{Json(reach->channels->size())};
    };
    // Only raises the flag handed in through links; this command has no way to lower it again.
    plugin.commands["block_scheme"] = [blocked = links.scheme_blocked](CommandContext&) -> CommandResult {
        blocked->store(true);
        return null_result();
    };
    // Runs after the plugin's own commands are set, so a borrowed command of the same name would
    // replace one of them.
    for (const BorrowedCommand& wanted : borrowed_commands) {
        plugin.commands[wanted.command] = borrowed(wanted, links.program_plugins);
    }
    plugin.initialise = [reach](PluginContext& context) -> Status {
        reach->events = context.events;
        reach->channels = context.channels;
        // Answers a request with its own body, bypassing the command path. A body that cannot be
        // read gives status 500, and the allow-origin header is added in both cases so that a page
        // of another origin can read the reply.
        context.shell.register_uri_scheme(bench_scheme, [](const shell::SchemeRequest& request, shell::PendingReply reply) {
            auto body = request.read_body();
            shell::SchemeResponse response;
            if (body) {
                response.body = std::move(*body);
            } else {
                response.status = 500;
            }
            response.headers.emplace_back("Access-Control-Allow-Origin", "*");
            reply.answer(std::move(response));
        });
        return {};
    };
    return plugin;
}

Expected<permissions::PermissionGrant> grant_with_test_plugin(const permissions::BuildSettings& settings) {
    permissions::PermissionGrant::Extension extension;
    std::vector<std::string_view> commands = {"echo",   "header", "fail", "emit", "stream", "queued_channel_data",
                                              "block_scheme"};
    for (const BorrowedCommand& wanted : borrowed_commands) commands.emplace_back(wanted.command);
    std::vector<std::string> allowed;
    for (std::string_view command : commands) allowed.push_back("allow-" + permissions::permission_identifier_stem(command));
    // The views point into the strings of allowed, so that vector must be complete before they are
    // taken; growing it afterwards could leave them dangling.
    extension.entries.push_back(permissions::generate_entry(
        test_plugin_name, commands, std::vector<std::string_view>(allowed.begin(), allowed.end())));
    // Only for the pages the start URL's origin serves, so a page of the
    // challenge host is refused these as it is refused everything.
    extension.capabilities.push_back(permissions::Capability{
        .window_patterns = {"main"},
        .webview_patterns = {},
        .local_pages = permissions::LocalPages::allowed,
        .remote_urls = {},
        .permissions = {std::string(test_plugin_name) + ":default"}});
    return permissions::PermissionGrant::shipped_with(settings, std::move(extension));
}

}  // namespace tessik::bridge::testing
