#include "bridge/page_scripts.h"

#include <gtest/gtest.h>

#include "bridge/script_sources.h"

namespace tessik::bridge {

namespace {

constexpr const char* kKey = "Qz7#kP0a!vL3mN9x@wR2";

PageScriptSettings settings() {
    PageScriptSettings settings;
    settings.invoke_key = kKey;
    settings.plugin_scripts = {"/* opener */", "", "/* notification */"};
    return settings;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

}  // namespace

TEST(PageScripts, InjectionOrder) {
    auto scripts = page_scripts(settings());
    ASSERT_EQ(scripts.size(), 7u);
    EXPECT_EQ(scripts[0], script_source(ScriptSource::Ipc));
    EXPECT_EQ(scripts[1], script_source(ScriptSource::Init));
    EXPECT_NE(scripts[2].find("\"Qz7#kP0a!vL3mN9x@wR2\""), std::string::npos);
    EXPECT_NE(scripts[3].find("currentWebview"), std::string::npos);
    EXPECT_EQ(scripts[4], bridge_bundle(settings()));
    // Empty plugin scripts are skipped, the rest keep plugin order.
    EXPECT_EQ(scripts[5], "/* opener */");
    EXPECT_EQ(scripts[6], "/* notification */");
}

TEST(PageScripts, TheKeyIsOnlyInTheTransportAsAJsonString) {
    auto scripts = page_scripts(settings());
    for (std::size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(count(scripts[i], kKey), i == 2 ? 1u : 0u) << i;
    // A key with characters that need escaping still lands as one string.
    auto transport = transport_script("a\"b\\c</script>", "linux");
    EXPECT_NE(transport.find(R"("a\"b\\c</script>")"), std::string::npos);
}

TEST(PageScripts, EveryPlaceholderIsFilled) {
    for (const auto& script : page_scripts(settings())) {
        EXPECT_EQ(script.find("__TESSIK_"), std::string::npos) << script.substr(0, 200);
    }
    auto transport = transport_script(kKey, "linux");
    EXPECT_NE(transport.find(R"(osName = "linux")"), std::string::npos);
    EXPECT_NE(transport.find(R"("plugin:__channel__|fetch")"), std::string::npos);
    auto metadata = metadata_script("main", "main-view");
    EXPECT_NE(metadata.find(R"(currentWindow: { label: "main" })"), std::string::npos);
    EXPECT_NE(metadata.find(R"(currentWebview: { label: "main-view" })"), std::string::npos);
}

TEST(PageScripts, BundlePartsInOrder) {
    auto off = settings();
    auto bundle = bridge_bundle(off);
    EXPECT_EQ(bundle.find(script_source(ScriptSource::FreezePrototype)), std::string::npos);
    auto pattern = bundle.find(script_source(ScriptSource::Pattern));
    auto dispatcher = bundle.find(script_source(ScriptSource::Dispatcher));
    auto core = bundle.find(script_source(ScriptSource::Core));
    ASSERT_NE(pattern, std::string::npos);
    EXPECT_LT(pattern, dispatcher);
    EXPECT_LT(dispatcher, core);

    auto on = settings();
    on.freeze_prototype = FreezePrototype::On;
    on.bundle_extensions = {"/* event dispatch */"};
    auto frozen = bridge_bundle(on);
    EXPECT_EQ(frozen.find(script_source(ScriptSource::FreezePrototype)), 0u);
    EXPECT_GT(frozen.find("/* event dispatch */"), frozen.find(script_source(ScriptSource::Core)));
}

}  // namespace tessik::bridge
