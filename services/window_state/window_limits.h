#pragma once

#include <cstdint>
#include <vector>

#include "shell/shell.h"

namespace tessik::services::window_state {

// The largest window side and coordinate X11 and GDK take (16-bit signed
// geometry). A record beyond them is damaged, not a real window.
inline constexpr std::uint32_t max_window_side = 32767;
inline constexpr std::int32_t min_window_coordinate = -32768;
inline constexpr std::int32_t max_window_coordinate = 32767;

// A saved size made safe to apply: no side below the window's minimum (nor
// below one pixel), none above max_window_side.
shell::PhysicalSize clamp_size(shell::PhysicalSize saved, shell::PhysicalSize minimum);

shell::PhysicalPosition clamp_position(shell::PhysicalPosition saved);

// Whether any corner of the rectangle lies on one of the monitors. Computed
// in 64 bits so corners of records near the integer limits do not wrap.
bool touches_a_monitor(shell::PhysicalPosition corner, shell::PhysicalSize size,
                       const std::vector<shell::Monitor>& monitors);

}  // namespace tessik::services::window_state
