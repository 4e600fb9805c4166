#pragma once

#include "bridge/plugin.h"
#include "services/opener/base_directories.h"

namespace tessik::services::opener {

// Builds the plugin `opener`: "open_url" and "open_path" hand a URL or a
// file to the desktop once the call's scope allows it, "reveal_item_in_dir"
// shows files in the file manager, and the link-click page script sends
// links meant for a new window to "open_url". folders names the
// base-directory variables of path patterns.
bridge::Plugin make_opener_plugin(BaseDirectories folders);

// The link-click script as it is injected into every document.
std::string link_click_script();

}  // namespace tessik::services::opener
