#pragma once

// How a page addresses a command: "plugin:" + plugin + "|" + command for a
// plugin, anything else for the application's own handler.

#include <optional>
#include <string>
#include <string_view>

namespace tessik::permissions {

inline constexpr std::string_view plugin_prefix = "plugin:";

// Answered from any page without a permission check: its data was queued by
// the host for that page, and the invoke key already guards the request.
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

struct PluginCommand {
    std::string_view plugin;
    std::string_view command;  // empty when the name has no "|"
};

bool has_plugin_prefix(std::string_view full_name);

// Splits after the prefix at the first "|"; the command stops at a second
// "|", so "plugin:a|b|c" names plugin "a" and command "b". Nothing for a
// name without the prefix.
std::optional<PluginCommand> split_command_name(std::string_view full_name);

std::string plugin_command_name(std::string_view plugin, std::string_view command);

}  // namespace tessik::permissions
