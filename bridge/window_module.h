#pragma once

// The "window" module: the window operations a page may ask for, run on the
// main thread on the window the request came from, and the drag-region
// script.

#include <string>

#include "bridge/plugin.h"

namespace tessik::bridge {

// os_name picks how the drag-region script reads a double click.
Plugin window_module(const std::string& os_name);

}  // namespace tessik::bridge
