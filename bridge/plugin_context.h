#pragma once

// Everything a plugin may reach, handed to it once when the application is
// built, so that a new service needs no wiring of its own: it takes what it
// needs here and reaches the desktop only through these interfaces.

#include <memory>
#include <optional>

#include "base/log.h"
#include "bridge/channels/channel_data_queue.h"
#include "bridge/command.h"
#include "bridge/events/event_hub.h"
#include "shell/desktop.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct DesktopAccess {
    std::shared_ptr<shell::Launcher> launcher;
    std::shared_ptr<shell::Notifier> notifier;
    std::shared_ptr<shell::FileManager> file_manager;
    std::shared_ptr<shell::AutostartStore> autostart;
    std::shared_ptr<shell::Relauncher> relauncher;
};

struct PluginContext {
    shell::Shell& shell;
    std::shared_ptr<EventHub> events;
    std::shared_ptr<ChannelDataQueue> channels;
    DesktopAccess desktop;
    // The plugin's settings from the built-in configuration, when it has any.
    std::optional<Json> settings;
    const base::Logger& log;
};

// A context with the shell and nothing else, for a plugin that needs no more
// (and for its tests).
inline PluginContext shell_only_context(shell::Shell& shell) {
    return {shell, nullptr, nullptr, {}, std::nullopt, base::program_log()};
}

}  // namespace tessik::bridge
