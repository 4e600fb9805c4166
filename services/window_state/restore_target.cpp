/*
 * Compares a window's live state with a restore's requests, full screen before maximised, since a
 * target can carry both.
 */
#include "services/window_state/restore_target.h"

namespace tessik::services::window_state {

bool has_arrived(const shell::Window& window, const RestoreTarget& target) {
    if (target.fullscreen) return window.is_fullscreen().value_or(false);
    if (target.maximized) return window.is_maximized().value_or(false);
    if (target.position && window.outer_position().value_or(shell::PhysicalPosition{}) != *target.position) {
        return false;
    }
    if (target.size && window.inner_size().value_or(shell::PhysicalSize{}) != *target.size) return false;
    // Parts not asked for are not compared, so an empty target has arrived at once.
    return true;
}

}  // namespace tessik::services::window_state
