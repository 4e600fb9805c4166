#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace tessik::services {

// The URL schemes the desktop hands to the program, with what a packaging
// step declares alongside them.
struct DesktopProtocol {
    std::vector<std::string> schemes;
    std::vector<std::string> domains;
    std::optional<std::string> name;
    // The program's role for these schemes: "Editor", "Viewer", "Shell" or
    // "None".
    std::string role = "Editor";
};

struct DeepLinkConfig {
    // One record or a list of them in the configuration; always a list here.
    std::vector<DesktopProtocol> desktop;
    // Associated domains of mobile platforms, kept as given: nothing on a
    // desktop reads them.
    nlohmann::json mobile = nlohmann::json::array();

    // Every desktop scheme, in order, each once.
    std::vector<std::string> schemes() const;
};

// Reads the plugin's section of the configuration; nothing there is no
// scheme at all.
Expected<DeepLinkConfig> parse_deep_link_config(const std::optional<nlohmann::json>& section);

}  // namespace tessik::services
