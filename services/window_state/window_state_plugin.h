#pragma once

#include <string>

#include "bridge/plugin.h"
#include "shell/shell.h"
#include "shell/platform.h"
#include "services/window_state/window_state_settings.h"

namespace tessik::services::window_state {

// Builds the plugin `window-state`; the platform's configuration folder
// named by `identifier` holds the state file. Initialising loads the file,
// every new window is restored and followed, and the exit event writes the
// file.
bridge::Plugin make_window_state_plugin(shell::Shell& shell, shell::Platform platform, std::string identifier,
                                        WindowStateSettings settings = {});

}  // namespace tessik::services::window_state
