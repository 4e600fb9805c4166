#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bridge/plugin.h"

namespace tessik::services {

struct AutostartSettings {
    // The name the desktop shows for the entry, and the entry file's name.
    std::string name = "Tessik";
    std::vector<std::string> launch_arguments{"--at-login"};
    // Where the program lies; a failure makes the start fail.
    std::function<Expected<std::filesystem::path>()> program_path;
};

// Builds the plugin `autostart`: "enable", "disable" and "is_enabled" on the
// login entry store of the plugin context's desktop.
bridge::Plugin make_autostart_plugin(AutostartSettings settings = {});

}  // namespace tessik::services
