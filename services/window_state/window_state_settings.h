/*
 * Holds the state file's name and the flags used when a command sends none.
 */
#pragma once

#include <cstdint>
#include <string>

#include "services/window_state/state_flags.h"

namespace tessik::services::window_state {

struct WindowStateSettings {
    std::string file_name = ".window-state.json";
    std::uint32_t flags = all_state_flags;
};

}  // namespace tessik::services::window_state
