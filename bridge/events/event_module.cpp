/*
 * Offers the event hub to pages as commands that read and check their arguments, call the hub and
 * turn its outcome into a command result. A handler returns at the first argument that fails, so
 * the hub is not touched by a half-valid request. The command closures share ownership of the hub,
 * which therefore lives at least as long as they do.
 */
#include "bridge/events/event_module.h"

#include "bridge/events/event_name.h"
#include "bridge/script_sources.h"

namespace tessik::bridge {

namespace {

// The event name argument, checked against the name rule before anything
// else sees it.
Expected<std::string> event_argument(CommandContext& context) {
    auto event = context.required<std::string>("event");
    if (!event) return event;
    if (auto valid = validate_event_name(*event); !valid) return unexpected(valid.error());
    return event;
}

// A missing or null target already fails in required. A target of the wrong shape gets the
// parser's message, wrapped in the wording CommandContext uses for other invalid arguments.
Expected<EventTarget> target_argument(CommandContext& context) {
    auto value = context.required<Json>("target");
    if (!value) return unexpected(value.error());
    auto target = parse_event_target(*value);
    if (!target) {
        return fail("invalid args `target` for command `" + context.request().command + "`: " + target.error().message);
    }
    return target;
}

Json payload_argument(CommandContext& context) {
    // An absent payload and an explicit null both come back as an empty optional, so listeners
    // receive null in either case.
    auto payload = context.optional<Json>("payload");
    return payload && *payload ? **payload : Json(nullptr);
}

// A successful status carries no value of its own, so the page is answered with JSON null.
CommandResult to_result(const Status& status) {
    if (!status) return unexpected(status.error());
    return null_result();
}

}  // namespace

Plugin event_module(std::shared_ptr<EventHub> hub) {
    Plugin plugin;
    plugin.name = "event";
    plugin.page_script = std::string(script_source(ScriptSource::EventGlobal));
    plugin.commands["listen"] = [hub](CommandContext& context) -> CommandResult {
        auto event = event_argument(context);
        if (!event) return unexpected(event.error());
        auto target = target_argument(context);
        if (!target) return unexpected(target.error());
        auto handler = context.required<std::uint32_t>("handler");
        if (!handler) return unexpected(handler.error());
        // The listener is bound to the requesting document and not just to its window label. The
        // id returned to the page is the one unlisten expects as eventId.
        auto id = hub->listen(context.request().document, *event, *target, *handler);
        if (!id) return unexpected(id.error());
        return Payload{Json(*id)};
    };
    plugin.commands["unlisten"] = [hub](CommandContext& context) -> CommandResult {
        auto event = event_argument(context);
        if (!event) return unexpected(event.error());
        auto id = context.required<std::uint32_t>("eventId");
        if (!id) return unexpected(id.error());
        // The window label comes from the request and not from the arguments, so a page can remove
        // listeners of its own window only.
        return to_result(hub->unlisten(context.request().window_label, *event, *id));
    };
    plugin.commands["emit"] = [hub](CommandContext& context) -> CommandResult {
        auto event = event_argument(context);
        if (!event) return unexpected(event.error());
        return to_result(hub->emit(*event, payload_argument(context)));
    };
    plugin.commands["emit_to"] = [hub](CommandContext& context) -> CommandResult {
        // The target is checked before the event name here, so when both are bad the page hears
        // about the target.
        auto target = target_argument(context);
        if (!target) return unexpected(target.error());
        auto event = event_argument(context);
        if (!event) return unexpected(event.error());
        return to_result(hub->emit_to(*target, *event, payload_argument(context)));
    };
    return plugin;
}

}  // namespace tessik::bridge
