/*
 * Holds the functions behind the window queries and the table that names them. Each has the same
 * signature, so the window module can wrap them all alike; it hands over a window already
 * resolved, and a function uses the shell, the window or the arguments as it needs. Simple reads
 * go through answer(), which turns a value or an error into a command result. Monitor queries
 * fetch the shell's current list on each call and leave the geometry to the monitor lookup.
 */
#include "bridge/window/window_queries.h"

#include <cmath>
#include <limits>

#include "bridge/shell_json.h"
#include "bridge/window/monitor_lookup.h"

namespace tessik::bridge {

namespace {

// Bool, double and string become JSON directly; any other type needs a to_json overload. The match
// is on the exact type, so a query returning an int, say, would take the to_json branch.
template <class T>
CommandResult answer(const Expected<T>& value) {
    if (!value) return unexpected(value.error());
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return Payload{Json(*value)};
    } else {
        return Payload{to_json(*value)};
    }
}

// Queries that only read the window.
#define TESSIK_WINDOW_QUERY(query)                                                           \
    CommandResult query(shell::Shell&, shell::Window& window, const CommandContext&) { \
        return answer(window.query());                                                       \
    }

// The one word serves as both the function's name and the Window method it calls: title defines a
// function that returns answer(window.title()).
TESSIK_WINDOW_QUERY(scale_factor)
TESSIK_WINDOW_QUERY(inner_position)
TESSIK_WINDOW_QUERY(outer_position)
TESSIK_WINDOW_QUERY(inner_size)
TESSIK_WINDOW_QUERY(outer_size)
TESSIK_WINDOW_QUERY(is_fullscreen)
TESSIK_WINDOW_QUERY(is_minimized)
TESSIK_WINDOW_QUERY(is_maximized)
TESSIK_WINDOW_QUERY(is_focused)
TESSIK_WINDOW_QUERY(is_decorated)
TESSIK_WINDOW_QUERY(is_resizable)
TESSIK_WINDOW_QUERY(is_maximizable)
TESSIK_WINDOW_QUERY(is_minimizable)
TESSIK_WINDOW_QUERY(is_closable)
TESSIK_WINDOW_QUERY(is_visible)
TESSIK_WINDOW_QUERY(is_enabled)
TESSIK_WINDOW_QUERY(is_always_on_top)
TESSIK_WINDOW_QUERY(title)
TESSIK_WINDOW_QUERY(theme)

#undef TESSIK_WINDOW_QUERY

CommandResult get_all_windows(shell::Shell& shell, shell::Window&, const CommandContext&) {
    // Starts as an array so that an empty list would be sent as [] and not as null.
    Json labels = Json::array();
    for (shell::Window* window : shell.windows()) labels.push_back(window->label());
    return Payload{labels};
}

// Uses the outer frame, not the inner area, so borders and title bar count toward the monitor's
// share. A window lying on no monitor gives null.
CommandResult current_monitor(shell::Shell& shell, shell::Window& window, const CommandContext&) {
    auto position = window.outer_position();
    if (!position) return unexpected(position.error());
    auto size = window.outer_size();
    if (!size) return unexpected(size.error());
    return Payload{to_json(monitor_of(shell.monitors(), *position, *size))};
}

// Named differently from its command because a primary_monitor in this inner namespace would hide
// the lookup function it calls.
CommandResult primary(shell::Shell& shell, shell::Window&, const CommandContext&) {
    return Payload{to_json(primary_monitor(shell.monitors()))};
}

CommandResult available_monitors(shell::Shell& shell, shell::Window&, const CommandContext&) {
    Json monitors = Json::array();
    for (const auto& monitor : shell.monitors()) monitors.push_back(to_json(monitor));
    return Payload{monitors};
}

// The client library sends plain numbers; a point must be a whole desktop
// coordinate, so fractions are cut toward the point's pixel.
Expected<std::int32_t> coordinate(const CommandContext& context, const std::string& key) {
    auto value = context.required<double>(key);
    if (!value) return unexpected(value.error());
    // Floor and not a cast, which cuts toward zero: -0.5 lies in pixel -1, but a cast would move
    // it to 0 and so perhaps onto a monitor starting there.
    const double floored = std::floor(*value);
    // Must come before the cast below, since converting a double that does not fit the integer
    // type is undefined. Both limits are exact as doubles, so the largest and smallest coordinates
    // still pass.
    if (!std::isfinite(floored) || floored < std::numeric_limits<std::int32_t>::min() ||
        floored > std::numeric_limits<std::int32_t>::max()) {
        return fail("invalid args `" + key + "` for command `" + context.request().command +
                    "`: the number is out of range");
    }
    return static_cast<std::int32_t>(floored);
}

CommandResult monitor_from_point(shell::Shell& shell, shell::Window&, const CommandContext& context) {
    // x is read first, so when both coordinates are bad the page hears about x.
    auto x = coordinate(context, "x");
    if (!x) return unexpected(x.error());
    auto y = coordinate(context, "y");
    if (!y) return unexpected(y.error());
    return Payload{to_json(monitor_at(shell.monitors(), {*x, *y}))};
}

// The position comes from the shell and is the same whichever window was named.
CommandResult cursor_position(shell::Shell& shell, shell::Window&, const CommandContext&) {
    return answer(shell.cursor_position());
}

// Activities and scenes belong to mobile systems; a desktop window has
// neither.
CommandResult none(shell::Shell&, shell::Window&, const CommandContext&) { return null_result(); }

// The window module registers these by name, so the order has no effect but each name must be
// unique. A new query needs a row here to be reachable.
constexpr WindowQuery queries[] = {
    {"get_all_windows", get_all_windows},
    {"scale_factor", scale_factor},
    {"inner_position", inner_position},
    {"outer_position", outer_position},
    {"inner_size", inner_size},
    {"outer_size", outer_size},
    {"is_fullscreen", is_fullscreen},
    {"is_minimized", is_minimized},
    {"is_maximized", is_maximized},
    {"is_focused", is_focused},
    {"is_decorated", is_decorated},
    {"is_resizable", is_resizable},
    {"is_maximizable", is_maximizable},
    {"is_minimizable", is_minimizable},
    {"is_closable", is_closable},
    {"is_visible", is_visible},
    {"is_enabled", is_enabled},
    {"title", title},
    {"current_monitor", current_monitor},
    {"primary_monitor", primary},
    {"monitor_from_point", monitor_from_point},
    {"available_monitors", available_monitors},
    {"cursor_position", cursor_position},
    {"theme", theme},
    {"is_always_on_top", is_always_on_top},
    {"activity_name", none},
    {"scene_identifier", none},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const WindowQuery> window_queries() { return queries; }

}  // namespace tessik::bridge
