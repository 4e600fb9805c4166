/*
 * Tests how capabilities and a catalogue become the tables that a grant decides from.
 * resolve_grant follows each permission reference through sets and entries, writes allowed and
 * denied entries per command, and keeps scope values apart by whether their permission names a
 * command. One bad reference or pattern fails the whole resolution. Most tests look straight at
 * the tables; one goes through PermissionGrant to see the scopes arrive with a call, and the last
 * resolves the shipped catalogue.
 */
#include "permissions/resolver.h"

#include <gtest/gtest.h>

#include <set>

#include "permissions/permission_grant.h"
#include "permissions/shipped_catalogue.h"
#include "permissions/tests/shipped_tables.h"

namespace tessik::permissions {
namespace {

using nlohmann::json;

// A small catalogue with the shapes the shipped one has (bare and qualified
// references, a "core" set of sets) and the ones it lacks (scopes on
// commands, a set that contains itself, a set naming nothing).
Catalogue small_catalogue() {
    Catalogue catalogue;
    // The arguments are the entry's name, its commands and the members of its "default" set. Each
    // command also yields an allow- and a deny- permission, such as allow-read and deny-read.
    EXPECT_TRUE(catalogue.add(generate_entry("alpha", {"read", "write", "erase"}, {"allow-read", "allow-write"})));
    EXPECT_TRUE(catalogue.add(generate_entry("core:beta", {"look"}, {"allow-look"})));
    // An entry with no commands of its own, whose default set points into another entry. That
    // entry's name contains a colon itself, so "core:beta:default" has to be read as entry
    // "core:beta" and permission "default".
    EXPECT_TRUE(catalogue.add(generate_entry("core", {}, {"core:beta:default"})));
    // add() takes this entry and the next although their sets cannot be resolved; the error
    // appears only when a capability refers to them.
    EXPECT_TRUE(catalogue.add(generate_entry("loop", {"spin"}, {"allow-spin", "default"})));
    EXPECT_TRUE(catalogue.add(generate_entry("broken", {"x"}, {"allow-missing"})));

    CatalogueEntry gamma = generate_entry("gamma", {"fetch"}, {});
    // Names no command, so its values belong to the plugin as a whole. The permission after it
    // names "fetch", so its values belong to that command alone.
    gamma.permissions.emplace("allow-sites", Permission{"allow-sites", {}, {}, ScopeValues{{json{{"url", "a"}}}, {}}});
    gamma.permissions.emplace("allow-fetch-scoped",
                              Permission{"allow-fetch-scoped", {"fetch"}, {}, ScopeValues{{json(1)}, {json(2)}}});
    EXPECT_TRUE(catalogue.add(std::move(gamma)));
    return catalogue;
}

// One window pattern, one web view pattern, local pages and one remote pattern: each permitted
// command should therefore get two entries, a local and a remote one.
Capability capability_for(std::vector<std::string> permissions) {
    return Capability{.window_patterns = {"main"},
                      .webview_patterns = {"view-*"},
                      .local_pages = LocalPages::allowed,
                      .remote_urls = {"https://remote.example/*"},
                      .permissions = std::move(permissions)};
}

// Keeps the table's own iteration order. The tests that compare with a vector therefore also
// expect the names to come out sorted.
std::vector<std::string> keys_of(const CommandTable& table) {
    std::vector<std::string> keys;
    for (const auto& [name, entries] : table) keys.push_back(name);
    return keys;
}

TEST(Resolver, ExpandsSetsAcrossEntries) {
    const Capability capability = capability_for({"core:default", "alpha:default"});
    auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    // core:default leads to core:beta:default and from there to allow-look. The resulting name is
    // "plugin:beta|look", without the "core:" of the entry, and it sorts last although its
    // reference came first.
    EXPECT_EQ(keys_of(grant->allowed),
              (std::vector<std::string>{"plugin:alpha|read", "plugin:alpha|write", "plugin:beta|look"}));
    EXPECT_TRUE(grant->denied.empty());
}

TEST(Resolver, WritesOneEntryPerContextLocalFirst) {
    const Capability capability = capability_for({"alpha:allow-read"});
    auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    const auto& entries = grant->allowed.at("plugin:alpha|read");
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].context.kind, ContextKind::local);
    EXPECT_EQ(entries[1].context.kind, ContextKind::remote);
    EXPECT_EQ(entries[1].context.url_pattern_text, "https://remote.example/*");
    // Besides the text, a remote entry carries the compiled pattern.
    ASSERT_TRUE(entries[1].context.url_pattern);
    for (const ResolvedEntry& entry : entries) {
        EXPECT_EQ(entry.window_patterns, std::vector<std::string>{"main"});
        EXPECT_EQ(entry.webview_patterns, std::vector<std::string>{"view-*"});
        EXPECT_FALSE(entry.scope_id);
    }
}

TEST(Resolver, KeepsAPermissionReachedTwiceOnce) {
    const Capability capability = capability_for({"alpha:default", "alpha:allow-read"});
    auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    // allow-read is reached through the set and again directly. Two entries are the local and the
    // remote one; four would mean that the permission had been written twice.
    EXPECT_EQ(grant->allowed.at("plugin:alpha|read").size(), 2u);
}

TEST(Resolver, PutsDenialsInTheirOwnTable) {
    const Capability capability = capability_for({"alpha:deny-erase"});
    auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    EXPECT_TRUE(grant->allowed.empty());
    EXPECT_EQ(keys_of(grant->denied), std::vector<std::string>{"plugin:alpha|erase"});
}

TEST(Resolver, RefusesReferencesThatNameNothing) {
    const struct {
        const char* reference;
        const char* why;
    } cases[] = {
        {"alpha:allow-nothing", "no such permission"},
        {"nope:default", "no such entry"},
        {"allow-read", "a capability's reference must name its entry"},
        {"broken:default", "a set member that names nothing"},
        {"loop:default", "a set that contains itself"},
        {"__app-acl__:default", "the application's own entry does not exist here"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.reference) + " (" + row.why + ")");
        // The bad reference follows a good one, so a failure shows that the good part is not kept
        // as a partial grant.
        const Capability capability = capability_for({"alpha:allow-read", row.reference});
        const auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
        EXPECT_FALSE(grant);
    }
}

TEST(Resolver, ChecksReferencesEvenWhenNoPageIsReached) {
    Capability capability = capability_for({"alpha:allow-nothing"});
    // With local pages refused and no remote pattern there is no context to write an entry for, so
    // the reference would go unnoticed if it were looked up only while writing entries.
    capability.local_pages = LocalPages::refused;
    capability.remote_urls.clear();
    EXPECT_FALSE(resolve_grant(small_catalogue(), std::span(&capability, 1)));
}

TEST(Resolver, RefusesARemotePatternThatDoesNotCompile) {
    Capability capability = capability_for({"alpha:allow-read"});
    // The group opened by the bracket is not closed, so the pattern has no valid reading. The
    // error must quote it as written.
    capability.remote_urls = {"https://remote.example/(unclosed"};
    const auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_FALSE(grant);
    EXPECT_NE(grant.error().message.find("https://remote.example/(unclosed"), std::string::npos);
}

TEST(Resolver, SeparatesPluginScopesFromCommandScopes) {
    const Capability capability = capability_for({"gamma:allow-sites", "gamma:allow-fetch-scoped"});
    auto grant = resolve_grant(small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    // Plugin-wide values are kept by plugin name, and no command entry refers to them.
    ASSERT_TRUE(grant->global_scopes.contains("gamma"));
    EXPECT_EQ(grant->global_scopes.at("gamma").allowed, (std::vector<json>{json{{"url", "a"}}}));
    const auto& entries = grant->allowed.at("plugin:gamma|fetch");
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(entries.front().scope_id);
    // scope_id is the key into command_scopes. It is absent when the permission has no scope
    // values, so it has to be tested before it is dereferenced.
    const ScopeValues& scope = grant->command_scopes.at(*entries.front().scope_id);
    EXPECT_EQ(scope.allowed, std::vector<json>{json(1)});
    EXPECT_EQ(scope.denied, std::vector<json>{json(2)});
}

TEST(Resolver, AGrantedCallCarriesItsCommandScopesThenItsPluginsScopes) {
    const Capability capability = capability_for({"gamma:allow-sites", "gamma:allow-fetch-scoped"});
    auto grant = PermissionGrant::resolve({"https://app.example/"}, small_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    auto scope = grant->authorize({"plugin:gamma|fetch", "main", "main", "https://remote.example/x"});
    ASSERT_TRUE(scope) << scope.error().message;
    // The order counts: 1 comes from the command's own scope, the url object from the plugin's.
    // The denied list holds just the command's 2, as the plugin's scope denies nothing.
    EXPECT_EQ(scope->allowed, (std::vector<json>{json(1), json{{"url", "a"}}}));
    EXPECT_EQ(scope->denied, std::vector<json>{json(2)});
    // A refused call carries nothing.
    EXPECT_FALSE(grant->authorize({"plugin:gamma|fetch", "main", "main", "https://elsewhere.example/"}));
}

TEST(ShippedResolution, HasTheAllowedCommandsAndTwoEntriesEach) {
    auto catalogue = shipped_catalogue();
    ASSERT_TRUE(catalogue) << catalogue.error().message;
    const Capability capability = shipped_capability("app.tessik.com");
    auto grant = resolve_grant(*catalogue, std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;

    std::set<std::string> expected;
    for (const auto& [plugin, commands] : testing::allowed_commands()) {
        for (const std::string& command : commands) expected.insert("plugin:" + plugin + "|" + command);
    }
    // Checks the expectation itself first, so that a wrong table is not mistaken for a fault of
    // the resolver.
    ASSERT_EQ(expected.size(), 119u);
    const std::vector<std::string> keys = keys_of(grant->allowed);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
    // The set comparison would hide a repeated key; the count of the plain list does not.
    EXPECT_EQ(keys.size(), 119u);

    for (const auto& [name, entries] : grant->allowed) {
        SCOPED_TRACE(name);
        // One capability with local pages and one remote pattern gives two entries per command,
        // the local one first. More would mean that a command is reached by more than one
        // permission.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].context.kind, ContextKind::local);
        EXPECT_EQ(entries[1].context.kind, ContextKind::remote);
        EXPECT_EQ(entries[1].context.url_pattern_text, "https://app.tessik.com/*");
        for (const ResolvedEntry& entry : entries) {
            EXPECT_EQ(entry.window_patterns, std::vector<std::string>{"main"});
            EXPECT_TRUE(entry.webview_patterns.empty());
            EXPECT_FALSE(entry.scope_id);
        }
    }
    // With no denials and no command scopes, a shipped decision rests on the allowed table alone,
    // and the sole scope values are the plugin-wide ones checked below.
    EXPECT_TRUE(grant->denied.empty());
    EXPECT_TRUE(grant->command_scopes.empty());
    // The opener's default URLs name no command, so they are the opener's
    // plugin-wide scope.
    ASSERT_EQ(grant->global_scopes.size(), 1u);
    ASSERT_TRUE(grant->global_scopes.contains("opener"));
    EXPECT_EQ(grant->global_scopes.at("opener").allowed, testing::default_url_scope());
    EXPECT_TRUE(grant->global_scopes.at("opener").denied.empty());
}

}  // namespace
}  // namespace tessik::permissions
