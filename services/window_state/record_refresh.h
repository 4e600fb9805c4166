#pragma once

#include <cstdint>

#include "base/expected.h"
#include "shell/shell.h"
#include "services/window_state/window_state_record.h"

namespace tessik::services::window_state {

// Copies the selected aspects of an open window into its record. Size and
// position are kept from before a maximise or minimise, and a zero size is
// never stored. The first failing query ends the refresh; fields set before
// it stay set.
Status refresh_record(const shell::Window& window, WindowStateRecord& record, std::uint32_t flags);

// The record of a window that has none yet: the default record with the
// selected aspects read from the window.
Expected<WindowStateRecord> capture_record(const shell::Window& window, std::uint32_t flags);

}  // namespace tessik::services::window_state
