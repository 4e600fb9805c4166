#pragma once

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "shell/shell.h"
#include "services/window_state/restore_target.h"
#include "services/window_state/window_state_record.h"

namespace tessik::services::window_state {

// Brings an open window to a saved record, in the order decorations,
// position, size, maximise, full screen, show and focus. The position is set
// only when the saved rectangle touches a connected monitor; a maximised
// record goes to its position from before the maximise. Sizes and positions
// are clamped first, so a damaged record cannot ask the window system for
// the impossible. The first failing operation ends it. What was asked of
// the window up to then is left in asked.
Status apply_record(shell::Window& window, const WindowStateRecord& record, const std::vector<shell::Monitor>& monitors,
                    std::uint32_t flags, RestoreTarget& asked);

}  // namespace tessik::services::window_state
