#pragma once

// How the shell's geometry reads to the page: the field names and shapes
// the page's client library maps into its own size, position and monitor
// objects.

#include <optional>

#include "bridge/command.h"
#include "shell/shell.h"

namespace tessik::bridge {

Json to_json(const shell::PhysicalSize& size);        // {"width", "height"}
Json to_json(const shell::PhysicalPosition& position);  // {"x", "y"}
// {"name", "position", "size", "workArea": {"position", "size"}, "scaleFactor"}
Json to_json(const shell::Monitor& monitor);
Json to_json(const std::optional<shell::Monitor>& monitor);  // null when none
Json to_json(shell::Theme theme);                       // "light" or "dark"

}  // namespace tessik::bridge
