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
#include "bridge/page_documents.h"
#include "bridge/plugin.h"
#include "permissions/permission_grant.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct IpcHostSettings {
    std::string invoke_key;
    std::shared_ptr<const permissions::PermissionGrant> grant;
    // Registration order: the application's plugins, then the built-in modules.
    std::vector<Plugin> plugins;
    // Where requests come from and replies go back to.
    std::shared_ptr<PageDocuments> documents;
    LogSink log = warning_sink();
    // Developer builds: while it answers true, every scheme request fails as
    // a blocked scheme does for the page's fetch.
    std::function<bool()> scheme_blocked;
};

// Requests with a wrong key get no answer, but only this many are kept
// waiting; beyond it the oldest is finished with a plain refusal, so a page
// cannot pile up requests in the host.
inline constexpr std::size_t held_wrong_key_requests = 8;
inline constexpr std::string_view wrong_key_refusal = "request refused";

void install_ipc_host(shell::Shell& shell, IpcHostSettings settings);

}  // namespace tessik::bridge
