#pragma once

// The shipped catalogue's commands and the shipped grant's allowed commands,
// written down independently of the code that builds them.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessik::permissions::testing {

struct PluginCommands {
    std::string plugin;
    std::vector<std::string> commands;
};

const std::vector<PluginCommands>& catalogue_commands();  // 201 in all
const std::vector<PluginCommands>& allowed_commands();    // 119 in all

// The opener's "allow-default-urls" scope values, in order, which the
// shipped grant hands to every opener command it allows.
const std::vector<nlohmann::json>& default_url_scope();

}  // namespace tessik::permissions::testing
