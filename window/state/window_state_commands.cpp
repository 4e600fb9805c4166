/*
 * Turns three bridge commands into calls on one shared service. Arguments are checked first, so
 * bad flags or a missing label are answered without touching a window. Saving and restoring then
 * go through `run_on_main`, and their status becomes either the error or a null result.
 */
#include "window/state/window_state_commands.h"

#include <cstdint>
#include <limits>

#include "window/state/state_flags.h"

namespace tessik::window {

namespace {

using bridge::CommandContext;
using bridge::CommandResult;
using bridge::Json;

// The bridge's generic conversion would wrap -1 or 2^32 into range; the
// flags must be refused instead, before anything runs.
Expected<std::uint32_t> requested_flags(const CommandContext& context, std::uint32_t configured) {
    auto value = context.optional<Json>("flags");
    if (!value) return unexpected(value.error());
    if (!value->has_value()) return configured;
    const Json& flags = **value;
    // The unsigned branch needs only the upper bound, while a signed value must pass the sign test
    // too. So 4294967295 is accepted, and 4294967296 and -1 are refused.
    bool in_range = flags.is_number_unsigned()
                        ? flags.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                        : flags.is_number_integer() && flags.get<std::int64_t>() >= 0 &&
                              flags.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
    if (in_range) return static_cast<std::uint32_t>(flags.get<std::uint64_t>());
    return fail("invalid args `flags` for command `" + context.request().command +
                "`: expected an unsigned 32-bit integer, found " + flags.dump());
}

Expected<std::uint32_t> valid_flags(const CommandContext& context, std::uint32_t configured) {
    auto flags = requested_flags(context, configured);
    if (!flags) return flags;
    // Fitting into 32 bits is not enough: the value must also pass `check_state_flags`, and so
    // must the configured default.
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

    // Each handler holds its own copy of the `shared_ptr`, so the service lives as long as any
    // handler does.
    commands["filename"] = [service](CommandContext&) -> CommandResult {
        return bridge::Payload{Json(service->settings().file_name)};
    };

    commands["save_window_state"] = [service](CommandContext& context) -> CommandResult {
        auto flags = valid_flags(context, service->settings().flags);
        if (!flags) return unexpected(flags.error());
        // The lambda borrows `flags` from this frame, so it has to finish before the handler
        // returns; its status is the command's answer.
        return answer(service->shell().run_on_main([&]() -> Status { return service->save(*flags); }));
    };

    commands["restore_state"] = [service](CommandContext& context) -> CommandResult {
        auto label = context.required<std::string>("label");
        if (!label) return unexpected(label.error());
        auto flags = valid_flags(context, service->settings().flags);
        if (!flags) return unexpected(flags.error());
        return answer(service->shell().run_on_main([&]() -> Status {
            // Looked up inside the `run_on_main` call, so the pointer is found and used in one
            // step.
            shell::Window* window = service->shell().window(*label);
            if (!window) return fail("Couldn't find window with label: " + *label);
            return service->restore(*window, *flags);
        }));
    };

    return commands;
}

}  // namespace tessik::window
