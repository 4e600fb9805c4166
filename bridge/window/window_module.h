#pragma once

// The "window" module: the window queries and operations a page may ask
// for, run on the main thread, and the drag-region script.

#include <string>

#include "bridge/plugin.h"

namespace tessik::bridge {

// os_name picks how the drag-region script reads a double click.
Plugin window_module(const std::string& os_name);

// The window a command is for: the one its argument under key names, else
// the one that asked.
Expected<shell::Window*> target_window(const CommandContext& context, const std::string& key = "label");

}  // namespace tessik::bridge
