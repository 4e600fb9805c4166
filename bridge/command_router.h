#pragma once

// From a request whose key was accepted to a command's result: the
// permission check, the plugin and command lookup, and the run on the
// executor. Every answer, refusals included, goes through the reply.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ipc_request.h"
#include "bridge/plugin.h"
#include "permissions/permission_grant.h"
#include "shell/shell.h"

namespace tessik::bridge {

// Called once per request, from the executor or, for refusals, at once.
using Reply = std::function<void(CommandResult)>;

class CommandRouter {
public:
    // plugins in registration order; a later plugin of the same name
    // replaces an earlier one.
    CommandRouter(shell::Shell& shell, std::shared_ptr<const permissions::PermissionGrant> grant,
                  const std::vector<Plugin>& plugins);

    void route(IpcRequest request, const PageDocument& document, Reply reply) const;

private:
    using CommandTable = std::map<std::string, Command, std::less<>>;

    shell::Shell& m_shell;
    std::shared_ptr<const permissions::PermissionGrant> m_grant;
    std::map<std::string, CommandTable, std::less<>> m_plugins;
};

}  // namespace tessik::bridge
