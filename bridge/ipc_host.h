#pragma once

// The host end of the page bridge: the "ipc" scheme and the "ipc" script
// message handler, both checked against the invoke key and routed to the
// plugins' commands.
//
//   install_ipc_host(shell, {.invoke_key = key, .grant = grant, .plugins = all});
//
// Call it before the first window is created: the message handler must be
// known when the web view is made.

#include <memory>
#include <string>
#include <vector>

#include "bridge/invoke_key_log.h"
#include "bridge/plugin.h"
#include "permissions/permission_grant.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct IpcHostSettings {
    std::string invoke_key;
    std::shared_ptr<const permissions::PermissionGrant> grant;
    // Registration order: the application's plugins, then the built-in modules.
    std::vector<Plugin> plugins;
    LogSink log = standard_error_sink();
};

void install_ipc_host(shell::Shell& shell, IpcHostSettings settings);

}  // namespace tessik::bridge
