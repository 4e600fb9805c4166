/*
 * Assembles the program's fixed values from compiled constants and the build settings, and checks
 * them on the way. The first value that does not hold ends the build with an error, so a caller
 * gets either a complete set or none. Later steps read the set through const accessors.
 */
#include "app/builtin_config.h"

#include "app/build_settings.h"
#include "web/url.h"

namespace tessik::app {

namespace embedded {
extern const unsigned char default_window_icon[];
extern const std::size_t default_window_icon_size;
}  // namespace embedded

Expected<BuiltinValues> BuiltinValues::build(const BuildSettings& settings) {
    BuiltinValues values;
    auto& config = values.m_config;
    config.product_name = build::product_name;
    config.version = build::version;
    config.identifier = settings.identifier;
    config.challenge_host = settings.challenge_host;

    auto start = web::Url::parse(settings.start_url);
    // The URL must parse, use https and name a host. An http address parses but is refused for its
    // scheme.
    if (!start || start->scheme() != "https" || start->hostname().empty()) {
        return fail("the start URL `" + settings.start_url + "` is not an https URL");
    }
    // The parsed form is stored, not the text from the settings, so the URL and the host below
    // come from the same parse.
    config.start_url = start->href();
    config.app_host = start->hostname();
    // The outer key is the plugin name that plugin_settings() looks up; that plugin receives the
    // object beneath it.
    config.plugin_settings = {{"deep-link", {{"desktop", {{"schemes", {build::url_scheme}}}}}}};

    auto version = base::parse_semver(config.version);
    if (!version) return fail("the version `" + config.version + "` is not a semantic version");
    values.m_package = PackageInfo{build::product_name, *version, settings.publisher, "Tessik for Mac and Windows",
                                   "tessik-desktop"};

    // The fields tested here were not set above, so this catches a default changed in
    // BuiltinConfig.
    if (auto status = check_supported(config); !status) return unexpected(status.error());
    // 32 by 32 pixels at four bytes each make 4096 bytes.
    if (embedded::default_window_icon_size != 32 * 32 * 4) return fail("the default window icon is not 32x32 RGBA");
    // The icon is a view of the embedded array, which lasts as long as the process, so copying the
    // values copies no pixels.
    values.m_icon = WindowIcon{32, 32, {embedded::default_window_icon, embedded::default_window_icon_size}};
    return values;
}

std::optional<nlohmann::json> BuiltinValues::plugin_settings(const std::string& plugin) const {
    auto found = m_config.plugin_settings.find(plugin);
    if (found == m_config.plugin_settings.end()) return std::nullopt;
    return *found;
}

Status check_supported(const BuiltinConfig& config) {
    if (!config.windows.empty()) return fail("windows are made in code, not from the configuration");
    if (config.content_security_policy) return fail("the shell adds no content security policy to the page");
    if (config.bridge_pattern != BridgePattern::Brownfield) return fail("only the plain bridge pattern is supported");
    if (config.global_page_api) return fail("the page brings its own bridge client; there is no global page API");
    if (!config.capability_selection.empty()) return fail("the whole compiled grant applies; capabilities cannot be selected");
    if (config.asset_protocol) return fail("no scheme serves local files to the page");
    if (config.development_url) return fail("the page always comes from the start URL; there is no development URL");
    return {};
}

BuildSettings compiled_build_settings() {
    return {build::identifier, build::start_url, build::challenge_host, build::publisher};
}

}  // namespace tessik::app
