#pragma once

#include <optional>

#include "shell/shell.h"

namespace tessik::services::window_state {

// What a restore asked of a window, as far as it got. A window system
// carries such requests out at its own pace, so the window gets there some
// time after the restore has returned.
struct RestoreTarget {
    std::optional<shell::PhysicalPosition> position;
    std::optional<shell::PhysicalSize> size;
    bool maximized = false;
    bool fullscreen = false;

    bool empty() const { return !position && !size && !maximized && !fullscreen; }
};

// Whether the window now shows what the restore asked for. A full-screen or
// maximised window is judged by that state alone, as the window system
// chooses its geometry. A query that fails counts as "not yet".
bool has_arrived(const shell::Window& window, const RestoreTarget& target);

}  // namespace tessik::services::window_state
