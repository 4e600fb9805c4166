/*
 * Checks the list of scripts that is injected into a page: their order, the script world each one
 * runs in, and where the invoke key appears. The tests build the list from one shared settings
 * value and compare its entries with the embedded script sources or search their text. The bundle,
 * which is one entry of that list, is also built alone to check the order of its parts with and
 * without the optional ones.
 */
#include "bridge/page_scripts.h"

#include <gtest/gtest.h>

#include "bridge/script_sources.h"

namespace tessik::bridge {

namespace {

// Contains no quote, backslash or control character, so its JSON form is the same text in quotes
// and a plain search finds it.
constexpr const char* kPageKey = "Qz7#kP0a!vL3mN9x@wR2";

PageScriptSettings settings() {
    PageScriptSettings settings;
    settings.invoke_key = kPageKey;
    settings.platform = shell::Platform::Linux;
    // The empty entry sits between two filled ones to show that skipping it does not disturb the
    // order of its neighbours.
    settings.plugin_scripts = {"/* opener */", "", "/* notification */"};
    return settings;
}

// Counts occurrences, overlapping ones included, because each search resumes one character after
// the last hit: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

}  // namespace

TEST(PageScripts, InjectionOrderAndWorlds) {
    using shell::ScriptWorld;
    auto scripts = page_scripts(settings());
    // Six fixed scripts plus the two plugin scripts that are not empty. This is an ASSERT because
    // the lines below index up to 7.
    ASSERT_EQ(scripts.size(), 8u);
    EXPECT_EQ(scripts[0], (shell::UserScript{std::string(script_source(ScriptSource::Ipc)), ScriptWorld::Page}));
    EXPECT_EQ(scripts[1], (shell::UserScript{std::string(script_source(ScriptSource::Init)), ScriptWorld::Page}));
    // Only the transport that holds the key runs outside the page's world.
    EXPECT_NE(scripts[2].source.find("\"Qz7#kP0a!vL3mN9x@wR2\""), std::string::npos);
    EXPECT_EQ(scripts[2].world, ScriptWorld::Bridge);
    EXPECT_EQ(scripts[3], (shell::UserScript{std::string(script_source(ScriptSource::Transport)), ScriptWorld::Page}));
    EXPECT_NE(scripts[4].source.find("currentWebview"), std::string::npos);
    EXPECT_EQ(scripts[5].source, bridge_bundle(settings()));
    // Empty plugin scripts are skipped, the rest keep plugin order.
    EXPECT_EQ(scripts[6].source, "/* opener */");
    EXPECT_EQ(scripts[7].source, "/* notification */");
    // Starts at 3 because the worlds of entries 0 to 2 are checked above.
    for (std::size_t i = 3; i < scripts.size(); ++i) EXPECT_EQ(scripts[i].world, ScriptWorld::Page) << i;
}

TEST(PageScripts, TheKeyIsOnlyInTheBridgeWorldsTransportAsAJsonString) {
    auto scripts = page_scripts(settings());
    for (std::size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(count(scripts[i].source, kPageKey), i == 2 ? 1u : 0u) << i;
    // A key with characters that need escaping still lands as one string.
    auto transport = bridge_transport_script("a\"b\\c</script>");
    // The quote and the backslash each gain a backslash, while "</script>" stays as it is.
    EXPECT_NE(transport.find(R"("a\"b\\c</script>")"), std::string::npos);
}

TEST(PageScripts, EveryPlaceholderIsFilled) {
    for (const auto& script : page_scripts(settings())) {
        // Searches for the prefix the placeholders share, so one left unfilled in a script is
        // caught whatever its full name. A failure prints only the first 200 characters.
        EXPECT_EQ(script.source.find("__TESSIK_"), std::string::npos) << script.source.substr(0, 200);
    }
    auto transport = bridge_transport_script(kPageKey);
    EXPECT_NE(transport.find(R"("plugin:__channel__|fetch")"), std::string::npos);
    auto metadata = metadata_script("main", "main-view");
    EXPECT_NE(metadata.find(R"(currentWindow: { label: "main" })"), std::string::npos);
    EXPECT_NE(metadata.find(R"(currentWebview: { label: "main-view" })"), std::string::npos);
}

TEST(PageScripts, BundlePartsInOrder) {
    auto off = settings();
    auto bundle = bridge_bundle(off);
    // The shared settings leave freeze_prototype at its default, so this also fixes that the
    // default does not freeze.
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
    // Position 0, not merely present: the freeze has to run before the rest of the bundle.
    EXPECT_EQ(frozen.find(script_source(ScriptSource::FreezePrototype)), 0u);
    EXPECT_GT(frozen.find("/* event dispatch */"), frozen.find(script_source(ScriptSource::Core)));
}

}  // namespace tessik::bridge
