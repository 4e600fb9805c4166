#pragma once

#include "app/application.h"
#include "app/builtin_config.h"

namespace tessik::app {

// The six application plugins in their fixed order: deep-link, opener,
// notification, process, window-state, autostart.
PluginRegistry application_plugins(shell::Shell& shell, shell::Platform platform, const BuildSettings& settings);

}  // namespace tessik::app
