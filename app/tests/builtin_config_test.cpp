/*
 * Checks the configuration compiled into the program: the values a normal build yields, the start
 * URLs that make a build fail, and the settings that check_supported refuses. The first two go
 * through BuiltinValues::build, while the last edits copies of a valid configuration.
 */
#include <gtest/gtest.h>

#include "app/builtin_config.h"

namespace tessik::app {

TEST(BuiltinConfig, HoldsTheShippedValues) {
    // The URL has capitals in its host and no trailing slash on purpose: the expectations below
    // want the host in lower case and the path "/" added.
    auto values = BuiltinValues::build({"com.example.tessik", "https://App.Example.com", "challenges.cloudflare.com",
                                        "Example Ltd"});
    ASSERT_TRUE(values) << values.error().message;
    const auto& config = values->config();
    EXPECT_EQ(config.product_name, "Tessik");
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.identifier, "com.example.tessik");
    EXPECT_EQ(config.start_url, "https://app.example.com/");
    EXPECT_EQ(config.app_host, "app.example.com");
    EXPECT_TRUE(config.windows.empty());
    EXPECT_FALSE(config.content_security_policy);
    EXPECT_FALSE(config.freeze_prototype);
    EXPECT_EQ(config.bridge_pattern, BridgePattern::Brownfield);
    EXPECT_FALSE(config.global_page_api);
    EXPECT_TRUE(config.capability_selection.empty());
    EXPECT_FALSE(config.asset_protocol);
    EXPECT_FALSE(config.development_url);

    EXPECT_EQ(config.plugin_settings, nlohmann::json::parse(R"({"deep-link":{"desktop":{"schemes":["app.tessik"]}}})"));
    // A plugin without settings yields nothing, while a known one yields just its own part,
    // without the plugin name around it.
    EXPECT_FALSE(values->plugin_settings("updater"));
    EXPECT_EQ(values->plugin_settings("deep-link"), nlohmann::json::parse(R"({"desktop":{"schemes":["app.tessik"]}})"));

    const auto& package = values->package();
    EXPECT_EQ(package.name, "Tessik");
    EXPECT_EQ(package.version, (base::SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(package.authors, "Example Ltd");
    EXPECT_EQ(package.description, "Tessik for Mac and Windows");
    EXPECT_EQ(package.package_name, "tessik-desktop");

    const auto& icon = values->default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // Four bytes for each pixel: 32 * 32 * 4 = 4096.
    EXPECT_EQ(icon.rgba.size(), 4096u);
    // Transparent corners, opaque centre: the pixels really are the icon.
    EXPECT_EQ(icon.rgba[3], 0);
    // The alpha byte of row 16, column 16: pixel 16 * 32 + 16 = 528, so byte 528 * 4 + 3 = 2115.
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(BuiltinConfig, ABrokenStartUrlIsABuildDefect) {
    // In turn: a scheme other than https, text that is no URL, https without a host, and a file
    // URL.
    for (const char* url : {"http://app.example.com/", "not a url", "https://", "file:///tmp/x"}) {
        EXPECT_FALSE(BuiltinValues::build({"com.example.tessik", url, "c", "p"})) << url;
    }
}

// Each setting the shell does not act on is refused when it leaves its
// one supported value, instead of being silently ignored.
TEST(BuiltinConfig, SettingsTheShellDoesNotImplementAreRefused) {
    // Each entry moves exactly one setting off its supported value. The lambdas capture nothing,
    // so they convert to plain function pointers.
    const std::pair<const char*, void (*)(BuiltinConfig&)> changes[] = {
        {"window list", [](BuiltinConfig& c) { c.windows.push_back("second"); }},
        {"content security policy", [](BuiltinConfig& c) { c.content_security_policy = "default-src 'self'"; }},
        {"bridge pattern", [](BuiltinConfig& c) { c.bridge_pattern = BridgePattern::Isolation; }},
        {"global page API", [](BuiltinConfig& c) { c.global_page_api = true; }},
        {"capability selection", [](BuiltinConfig& c) { c.capability_selection.push_back("main"); }},
        {"file-serving scheme", [](BuiltinConfig& c) { c.asset_protocol = true; }},
        {"development URL", [](BuiltinConfig& c) { c.development_url = "http://localhost:1420/"; }},
    };
    auto shipped = BuiltinValues::build({"com.example.tessik", "https://app.example.com/", "challenges.cloudflare.com", ""});
    ASSERT_TRUE(shipped);
    // The unchanged configuration has to pass first; otherwise the refusals below would prove
    // nothing about the single change.
    EXPECT_TRUE(check_supported(shipped->config()));
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy each time keeps one case's change from causing the next case's refusal.
        BuiltinConfig config = shipped->config();
        change(config);
        auto status = check_supported(config);
        // Stops here on success, since error() below is meaningful only for a failed status.
        ASSERT_FALSE(status);
        EXPECT_FALSE(status.error().message.empty());
    }
}

}  // namespace tessik::app
