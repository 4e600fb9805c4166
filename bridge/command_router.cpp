/*
 * Takes a request through authorization, name splitting and two table lookups, then packs it with
 * its handler into a task for the worker pool, the blocking pool or the main thread. A refusal
 * replies at once and returns, so a task is built only for an authorized command that was found.
 * The tables are filled in the constructor and only read by route.
 */
#include "bridge/command_router.h"

#include <exception>

#include "permissions/command_name.h"

namespace tessik::bridge {

CommandRouter::CommandRouter(shell::Shell& shell, std::shared_ptr<const permissions::PermissionGrant> grant,
                             const std::vector<Plugin>& plugins)
    : m_shell(shell), m_grant(std::move(grant)) {
    // Assigning the whole table means a later plugin of the same name replaces the earlier one's
    // commands and does not merge with them.
    for (const auto& plugin : plugins) m_plugins[plugin.name] = CommandTable(plugin.commands.begin(), plugin.commands.end());
}

void CommandRouter::route(IpcRequest request, const PageDocument& document, Reply reply) const {
    const std::string& window_label = document.window_label;
    // This program's web views carry their window's label.
    const std::string& webview_label = window_label;
    // Authorization precedes the lookups, so a refused caller gets the grant's error and never one
    // that depends on which plugins are registered.
    auto scope = m_grant->authorize({request.command, window_label, webview_label, request.origin});
    if (!scope) {
        reply(unexpected(scope.error()));
        return;
    }
    auto name = permissions::split_command_name(request.command);
    if (!name) {
        // The application's own handler has no commands.
        reply(fail("Command " + request.command + " not found"));
        return;
    }
    auto plugin = m_plugins.find(name->plugin);
    if (plugin == m_plugins.end()) {
        reply(fail("plugin " + std::string(name->plugin) + " not found"));
        return;
    }
    auto command = plugin->second.find(name->command);
    if (command == plugin->second.end()) {
        reply(fail("Command " + std::string(name->command) + " not found"));
        return;
    }

    InvokeRequest invoke;
    invoke.plugin = std::string(name->plugin);
    invoke.command = std::string(name->command);
    invoke.body = std::move(request.body);
    invoke.headers = std::move(request.headers);
    invoke.window_label = window_label;
    invoke.origin = std::move(request.origin);
    invoke.document = document;
    invoke.scope = std::move(*scope);
    // The task may run after route has returned, so it owns the request data, a copy of the
    // handler and the reply. The shell alone is held by reference and must outlive every queued
    // task.
    auto run = [&shell = m_shell, handler = command->second.handler, invoke = std::move(invoke),
                reply = std::move(reply)]() mutable {
        // The context only refers to invoke, which lives in this closure, so a handler must not
        // keep the context or references from it beyond its own return.
        CommandContext context(invoke, shell);
        CommandResult result = fail("Command " + invoke.command + " failed");
        // A throwing command must not take the worker thread, and with it
        // the process, down.
        try {
            result = handler(context);
        } catch (const std::exception& error) {
            result = fail(error.what());
        }
        reply(std::move(result));
    };
    switch (command->second.runs_on) {
        case RunsOn::Worker: m_shell.executor().spawn(std::move(run)); break;
        case RunsOn::Blocking: m_shell.executor().spawn_blocking(std::move(run)); break;
        // Queued, never run inline: the reply must not come back before
        // the request's handler has returned.
        case RunsOn::MainThread: m_shell.dispatch(std::move(run)); break;
    }
}

}  // namespace tessik::bridge
