#pragma once

// Which monitor a point or a window is on, from the shell's monitor list.

#include <optional>
#include <vector>

#include "shell/shell.h"

namespace tessik::bridge {

// The first monitor whose area holds the point.
std::optional<shell::Monitor> monitor_at(const std::vector<shell::Monitor>& monitors, shell::PhysicalPosition point);

// The monitor that holds the largest part of the rectangle; none when it
// lies on no monitor at all.
std::optional<shell::Monitor> monitor_of(const std::vector<shell::Monitor>& monitors, shell::PhysicalPosition corner,
                                         shell::PhysicalSize size);

std::optional<shell::Monitor> primary_monitor(const std::vector<shell::Monitor>& monitors);

}  // namespace tessik::bridge
