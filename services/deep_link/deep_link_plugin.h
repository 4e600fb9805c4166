#pragma once

#include "bridge/plugin.h"

namespace tessik::services {

// The name of the event each batch of URLs is announced with.
inline constexpr const char* deep_link_event = "deep-link://new-url";

// Builds the plugin `deep-link`. Initialising reads the schemes from the
// plugin's configuration and tells the shell to take URLs of them; each
// batch the shell reports goes to every page listener as
// "deep-link://new-url", and "get_current" answers the last one.
bridge::Plugin make_deep_link_plugin();

}  // namespace tessik::services
