#pragma once

// The desktop services whose kind follows the platform rather than the
// toolkit: how things are opened and what starts the program at login.

#include <memory>
#include <string>

#include "shell/desktop.h"
#include "shell/platform.h"

namespace tessik::app {

// GIO on Linux, the "open" tool on macOS. It checks nothing: its callers
// decide what may be opened.
std::shared_ptr<shell::Launcher> system_launcher(shell::Platform platform);

// The XDG autostart entry on Linux, the per-user launch agent on macOS, each
// named after the product.
std::shared_ptr<shell::AutostartStore> login_item_store(shell::Platform platform, const std::string& product_name);

}  // namespace tessik::app
