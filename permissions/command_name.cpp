/*
 * Builds plugin command names and takes them apart again; the parts of a split are views into the
 * name passed in, so that string must outlive them.
 */
#include "permissions/command_name.h"

namespace tessik::permissions {

bool has_plugin_prefix(std::string_view full_name) { return full_name.starts_with(plugin_prefix); }

std::optional<PluginCommand> split_command_name(std::string_view full_name) {
    if (!has_plugin_prefix(full_name)) return std::nullopt;
    const std::string_view rest = full_name.substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) return PluginCommand{rest, {}};
    const std::string_view after = rest.substr(bar + 1);
    // With no second bar find gives npos, and substr then takes everything up to the end.
    return PluginCommand{rest.substr(0, bar), after.substr(0, after.find('|'))};
}

std::string plugin_command_name(std::string_view plugin, std::string_view command) {
    std::string name;
    name.reserve(plugin_prefix.size() + plugin.size() + 1 + command.size());
    name.append(plugin_prefix).append(plugin).append("|").append(command);
    return name;
}

}  // namespace tessik::permissions
