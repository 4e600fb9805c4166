#include <gtest/gtest.h>

#include "app/builtin_config.h"

namespace tessik::app {

TEST(BuiltinConfig, HoldsTheShippedValues) {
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
    EXPECT_EQ(icon.rgba.size(), 4096u);
    // Transparent corners, opaque centre: the pixels really are the icon.
    EXPECT_EQ(icon.rgba[3], 0);
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(BuiltinConfig, ABrokenStartUrlIsABuildDefect) {
    for (const char* url : {"http://app.example.com/", "not a url", "https://", "file:///tmp/x"}) {
        EXPECT_FALSE(BuiltinValues::build({"com.example.tessik", url, "c", "p"})) << url;
    }
}

}  // namespace tessik::app
