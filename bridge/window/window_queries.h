#pragma once

// The window queries a page may make. Each answers for one window, on the
// main thread, in physical pixels.

#include <span>

#include "bridge/command.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct WindowQuery {
    const char* name;
    CommandResult (*answer)(shell::Shell& shell, shell::Window& window, const CommandContext& context);
};

std::span<const WindowQuery> window_queries();

}  // namespace tessik::bridge
