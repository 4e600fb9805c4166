#pragma once

#include <memory>

#include "shell/desktop.h"

namespace tessik::services {

// The one way the program hands URLs and files to the operating system to
// be opened: GIO on Linux, the "open" tool on macOS. It checks nothing: its
// callers decide what may be opened.
std::shared_ptr<shell::Launcher> platform_launcher();

}  // namespace tessik::services
