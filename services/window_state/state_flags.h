#pragma once

#include <cstdint>

#include "base/expected.h"

namespace tessik::services::window_state {

// Which aspects of a window an operation reads or applies, as bits of one
// unsigned 32-bit value.
enum class StateFlag : std::uint32_t {
    Size = 1,
    Position = 2,
    Maximized = 4,
    Visible = 8,
    Decorations = 16,
    Fullscreen = 32,
};

inline constexpr std::uint32_t all_state_flags = 63;

constexpr bool has_flag(std::uint32_t flags, StateFlag flag) { return (flags & static_cast<std::uint32_t>(flag)) != 0; }

// Bits beyond the six known ones mean the caller asks for something this
// service cannot do; refuse rather than silently ignore them.
Status check_state_flags(std::uint32_t flags);

}  // namespace tessik::services::window_state
