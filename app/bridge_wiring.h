#pragma once

// How the application's plugins and built-in values become the page bridge:
// the grant, the plugin list the bridge serves and the page's scripts.

#include <memory>
#include <string>
#include <vector>

#include "app/builtin_config.h"
#include "bridge/channels/channel_data_queue.h"
#include "bridge/events/event_hub.h"
#include "bridge/plugin.h"
#include "permissions/permission_grant.h"
#include "shell/platform.h"
#include "shell/shell.h"

namespace tessik::app {

Expected<permissions::PermissionGrant> build_grant(const BuiltinValues& values);

struct BridgeLinks {
    std::shared_ptr<bridge::EventHub> events;
    std::shared_ptr<bridge::ChannelDataQueue> channels;
    // The standard menu bar, which the page may ask a copy of.
    shell::MenuBar standard_menu;
    shell::Platform platform;
};

// The application's plugins in registration order, then the shell's own
// modules: the order of both command lookup and page scripts.
std::vector<bridge::Plugin> bridged_plugins(const std::vector<bridge::Plugin>& application_plugins,
                                            const BuiltinValues& values, const std::string& engine_version,
                                            const BridgeLinks& links);

std::vector<shell::UserScript> bridge_page_scripts(const std::string& invoke_key, const BuiltinValues& values,
                                                   shell::Platform platform,
                                                   const std::vector<bridge::Plugin>& plugins);

}  // namespace tessik::app
