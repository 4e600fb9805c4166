/*
 * Maps shell geometry and theme values to JSON, the monitor form being built from the size and
 * position forms.
 */
#include "bridge/shell_json.h"

namespace tessik::bridge {

// A braced list whose items are all pairs starting with a string becomes a JSON object, not an
// array.
Json to_json(const shell::PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

Json to_json(const shell::PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }

Json to_json(const shell::Monitor& monitor) {
    return {{"name", monitor.name},
            {"position", to_json(monitor.position)},
            {"size", to_json(monitor.size)},
            {"workArea", {{"position", to_json(monitor.work_area_position)}, {"size", to_json(monitor.work_area_size)}}},
            {"scaleFactor", monitor.scale_factor}};
}

// An absent monitor becomes an explicit null, so the page gets a value either way.
Json to_json(const std::optional<shell::Monitor>& monitor) { return monitor ? to_json(*monitor) : Json(nullptr); }

Json to_json(shell::Theme theme) { return theme == shell::Theme::Dark ? "dark" : "light"; }

}  // namespace tessik::bridge
