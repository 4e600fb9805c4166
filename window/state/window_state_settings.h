/*
 * Holds the state file's name and the flags used unless a command passes its own.
 */
#pragma once

#include <cstdint>
#include <string>

#include "window/state/state_flags.h"

namespace tessik::window {

struct WindowStateSettings {
    std::string file_name = ".window-state.json";
    std::uint32_t flags = all_state_flags;
};

}  // namespace tessik::window
