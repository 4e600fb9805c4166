#include "services/window_state/record_apply.h"

#include <algorithm>

#include "services/window_state/state_flags.h"
#include "services/window_state/window_limits.h"

namespace tessik::services::window_state {

namespace {

// The window system enforces the minimum anyway; when it cannot be asked,
// clamping to one pixel still keeps the size valid.
shell::PhysicalSize saved_size(const shell::Window& window, const WindowStateRecord& record) {
    auto minimum = window.min_inner_size();
    return clamp_size({record.width, record.height}, minimum.value_or({}));
}

}  // namespace

Status apply_record(shell::Window& window, const WindowStateRecord& record, const std::vector<shell::Monitor>& monitors,
                    std::uint32_t flags, RestoreTarget& asked) {
    if (has_flag(flags, StateFlag::Decorations)) {
        if (auto status = window.set_decorations(record.decorated); !status) return status;
    }
    // A side beyond what the window system takes must not stretch the saved
    // rectangle onto a monitor it never was on.
    shell::PhysicalSize extent{std::min(record.width, max_window_side), std::min(record.height, max_window_side)};
    if (has_flag(flags, StateFlag::Position) && touches_a_monitor({record.x, record.y}, extent, monitors)) {
        shell::PhysicalPosition position = record.maximized ? shell::PhysicalPosition{record.prev_x, record.prev_y}
                                                            : shell::PhysicalPosition{record.x, record.y};
        const auto placed = clamp_position(position);
        if (auto status = window.set_position(placed); !status) return status;
        asked.position = placed;
    }
    if (has_flag(flags, StateFlag::Size)) {
        const auto size = saved_size(window, record);
        if (auto status = window.set_size(size); !status) return status;
        asked.size = size;
    }
    if (has_flag(flags, StateFlag::Maximized) && record.maximized) {
        if (auto status = window.maximize(); !status) return status;
        asked.maximized = true;
    }
    if (has_flag(flags, StateFlag::Fullscreen)) {
        if (auto status = window.set_fullscreen(record.fullscreen); !status) return status;
        asked.fullscreen = record.fullscreen;
    }
    if (has_flag(flags, StateFlag::Visible) && record.visible) {
        if (auto status = window.show(); !status) return status;
        if (auto status = window.set_focus(); !status) return status;
    }
    return {};
}

}  // namespace tessik::services::window_state
