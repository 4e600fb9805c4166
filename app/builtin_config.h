#pragma once

// The program's built-in values: fixed when it is built, constructed once at
// start-up, read-only afterwards.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "base/semver.h"

namespace tessik::app {

enum class BridgePattern { Brownfield, Isolation };

struct BuildSettings {
    std::string identifier;
    std::string start_url;
    std::string challenge_host;
    std::string publisher;
};

struct BuiltinConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string start_url;  // the page's origin, https
    std::string app_host;   // the start URL's host
    std::string challenge_host;
    // Windows the shell would make by itself; the main window is made in code.
    std::vector<std::string> windows;
    std::optional<std::string> content_security_policy;
    bool freeze_prototype = false;
    BridgePattern bridge_pattern = BridgePattern::Brownfield;
    bool global_page_api = false;
    std::vector<std::string> capability_selection;
    bool asset_protocol = false;
    std::optional<std::string> development_url;
    nlohmann::json plugin_settings = nlohmann::json::object();
};

struct PackageInfo {
    std::string name;
    base::SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

class BuiltinValues {
public:
    // Fails when a build-time literal does not parse: a build defect.
    static Expected<BuiltinValues> build(const BuildSettings& settings);

    const BuiltinConfig& config() const { return m_config; }
    const PackageInfo& package() const { return m_package; }
    const WindowIcon& default_window_icon() const { return m_icon; }
    // The settings of one plugin, or nothing.
    std::optional<nlohmann::json> plugin_settings(const std::string& plugin) const;

private:
    BuiltinConfig m_config;
    PackageInfo m_package;
    WindowIcon m_icon;
};

// The settings below have one value this shell implements: no window made
// from the configuration, no added content security policy, the plain
// bridge, no global page API, the whole grant, no file-serving scheme and
// no development URL. Any other value is refused rather than ignored, so a
// changed setting can never look as if it took effect.
Status check_supported(const BuiltinConfig& config);

// The settings this binary was built with.
BuildSettings compiled_build_settings();

}  // namespace tessik::app
