#pragma once

#include <string>

#include "bridge/plugin.h"
#include "shell/shell.h"
#include "window/state/state_folder.h"
#include "window/state/window_state_settings.h"

namespace tessik::window {

// Builds the plugin `window-state`; `identifier` names the configuration
// folder that holds the state file. Initialising loads the file, every new
// window is restored and followed, and the exit event writes the file.
bridge::Plugin make_window_state_plugin(shell::Shell& shell, std::string identifier, WindowStateSettings settings = {},
                                        StateFolderProfile profile = StateFolderProfile::Linux);

}  // namespace tessik::window
