#pragma once

// Runs a command where it declares it runs, as the router would: a worker
// or blocking command on a thread of its own while the test's thread turns
// the main thread, a main-thread command on the test's thread. A command
// that touches a window from a worker fails the test there.

#include <optional>

#include "bridge/command.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge::testing {

inline CommandResult run_where_declared(const Command& command, CommandContext& context,
                                        shell::fake::FakeShell& shell) {
    if (command.runs_on == RunsOn::MainThread) return command.handler(context);
    std::optional<CommandResult> result;
    shell.executor().run_on_worker_thread([&] { result = command.handler(context); });
    return std::move(*result);
}

}  // namespace tessik::bridge::testing
