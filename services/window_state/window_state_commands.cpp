/*
 * Turns page commands into calls on the shared service. The save and restore handlers check their
 * arguments first, then hand the work to the main thread through run_on_main and turn its status
 * into an error or a null result. Each handler holds the service by shared_ptr, which keeps it
 * alive as long as the handler exists.
 */
#include "services/window_state/window_state_commands.h"

#include <cstdint>

#include "services/window_state/state_flags.h"

namespace tessik::services::window_state {

namespace {

using bridge::CommandContext;
using bridge::CommandResult;
using bridge::Json;

// Refused before anything runs; the page is told the one type the flags
// take, whatever was wrong with the value it sent.
Expected<std::uint32_t> requested_flags(const CommandContext& context, std::uint32_t configured) {
    auto flags = context.optional<std::uint32_t>("flags");
    // Two layers: the outer one says whether the value could be read, the inner one whether it was
    // sent. Without `flags` the configured ones apply.
    if (flags) return flags->value_or(configured);
    // Read again as plain JSON, only to quote the value in the message: a sent "3" is shown with
    // its quotes.
    auto sent = context.optional<Json>("flags");
    return fail("invalid args `flags` for command `" + context.request().command +
                "`: expected an unsigned 32-bit integer, found " + (sent && *sent ? (*sent)->dump() : "nothing"));
}

// The configured flags pass through the same check as sent ones.
Expected<std::uint32_t> valid_flags(const CommandContext& context, std::uint32_t configured) {
    auto flags = requested_flags(context, configured);
    if (!flags) return flags;
    if (auto status = check_state_flags(*flags); !status) return unexpected(status.error());
    return flags;
}

CommandResult answer(const Status& status) {
    if (!status) return unexpected(status.error());
    return bridge::null_result();
}

}  // namespace

std::map<std::string, bridge::CommandHandler> make_window_state_commands(std::shared_ptr<WindowStateService> service) {
    std::map<std::string, bridge::CommandHandler> commands;

    commands["filename"] = [service](CommandContext&) -> CommandResult {
        return bridge::Payload{Json(service->settings().file_name)};
    };

    commands["save_window_state"] = [service](CommandContext& context) -> CommandResult {
        auto flags = valid_flags(context, service->settings().flags);
        if (!flags) return unexpected(flags.error());
        // Capturing by reference works because the answer needs the lambda's status, so the locals
        // outlive the call.
        return answer(service->shell().run_on_main([&]() -> Status { return service->save(*flags); }));
    };

    commands["restore_state"] = [service](CommandContext& context) -> CommandResult {
        auto label = context.required<std::string>("label");
        if (!label) return unexpected(label.error());
        auto flags = valid_flags(context, service->settings().flags);
        if (!flags) return unexpected(flags.error());
        return answer(service->shell().run_on_main([&]() -> Status {
            // Looked up inside the main-thread call, so the pointer is used in the same turn that
            // found it.
            shell::Window* window = service->shell().window(*label);
            if (!window) return fail("Couldn't find window with label: " + *label);
            return service->restore(*window, *flags);
        }));
    };

    return commands;
}

}  // namespace tessik::services::window_state
