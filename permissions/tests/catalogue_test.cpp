/*
 * Checks the shipped catalogue against separately kept tables of commands and scope values, and
 * the catalogue's own rules on small made-up entries. The shipped tests share one instance that is
 * built on first use and only read afterwards; the others build what they need. Totals are checked
 * next to the individual permissions, so that a row missing from both sides still shows.
 */
#include "permissions/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "permissions/shipped_catalogue.h"
#include "permissions/tests/shipped_tables.h"

namespace tessik::permissions {
namespace {

using nlohmann::json;

const Catalogue& catalogue() {
    static const Catalogue shipped = [] {
        auto built = shipped_catalogue();
        // The error is read only when the expectation fails, because the streamed message is not
        // evaluated otherwise.
        EXPECT_TRUE(built) << built.error().message;
        // Falls back to an empty catalogue, so a failed build shows up as failed expectations in
        // the tests instead of a dereferenced error.
        return built ? std::move(*built) : Catalogue{};
    }();
    return shipped;
}

// Goes from a plugin name in the test table back to its entry key: window becomes core:window,
// while process stays as it is. A new plugin outside core has to be added to this set, or its
// lookup returns null.
std::string entry_key_of(const std::string& plugin) {
    static const std::set<std::string> application_plugins = {"autostart", "deep-link", "notification",
                                                               "opener",    "process",   "updater",
                                                               "window-state"};
    return application_plugins.contains(plugin) ? plugin : "core:" + plugin;
}

TEST(ShippedCatalogue, HasSeventeenEntriesAndFourHundredThreePermissions) {
    EXPECT_EQ(catalogue().entry_count(), 17u);
    // Two permissions for each of the 201 commands, plus the opener's scope permission: 2 * 201 +
    // 1 = 403.
    EXPECT_EQ(catalogue().permission_count(), 403u);
    EXPECT_NE(catalogue().find("core"), nullptr);
    EXPECT_FALSE(catalogue().has_app_entry());
}

TEST(ShippedCatalogue, EveryCommandHasExactlyItsAllowAndDenyPermission) {
    std::size_t commands = 0;
    for (const auto& [plugin, names] : testing::catalogue_commands()) {
        const CatalogueEntry* entry = catalogue().find(entry_key_of(plugin));
        ASSERT_NE(entry, nullptr) << plugin;
        // The opener has three commands and one permission without commands, so 2 * 3 + 1 = 7 are
        // expected there.
        const std::size_t extra = plugin == "opener" ? 1 : 0;
        EXPECT_EQ(entry->permissions.size(), 2 * names.size() + extra) << plugin;
        for (const std::string& command : names) {
            ++commands;
            std::string stem = command;
            // Repeats the naming rule on its own instead of calling the generator, so a change to
            // the rule fails here.
            std::ranges::replace(stem, '_', '-');
            const auto allow = entry->permissions.find("allow-" + stem);
            const auto deny = entry->permissions.find("deny-" + stem);
            ASSERT_NE(allow, entry->permissions.end()) << plugin << " " << command;
            ASSERT_NE(deny, entry->permissions.end()) << plugin << " " << command;
            EXPECT_EQ(allow->second.allowed_commands, std::vector<std::string>{command});
            EXPECT_TRUE(allow->second.denied_commands.empty());
            EXPECT_FALSE(allow->second.scope);
            EXPECT_TRUE(deny->second.allowed_commands.empty());
            EXPECT_EQ(deny->second.denied_commands, std::vector<std::string>{command});
            EXPECT_FALSE(deny->second.scope);
        }
    }
    // Without the total, a table that had lost rows or whole plugins would still pass the loop
    // above.
    EXPECT_EQ(commands, 201u);
}

TEST(ShippedCatalogue, NamesPermissionsByTheRule) {
    const struct {
        const char* entry;
        const char* permission;
        const char* command;
    } cases[] = {
        {"autostart", "allow-is-enabled", "is_enabled"},
        {"core:webview", "deny-set-webview-zoom", "set_webview_zoom"},
        {"core:app", "allow-shell-version", "shell_version"},
    };
    for (const auto& row : cases) {
        const CatalogueEntry* entry = catalogue().find(row.entry);
        ASSERT_NE(entry, nullptr) << row.entry;
        const auto found = entry->permissions.find(row.permission);
        ASSERT_NE(found, entry->permissions.end()) << row.permission;
        // The first letter tells allow from deny and so selects the list that should hold the
        // command.
        const auto& names = row.permission[0] == 'a' ? found->second.allowed_commands : found->second.denied_commands;
        EXPECT_EQ(names, std::vector<std::string>{row.command});
    }
}

TEST(ShippedCatalogue, DefaultUrlsIsAScopeWithoutCommands) {
    const CatalogueEntry* opener = catalogue().find("opener");
    ASSERT_NE(opener, nullptr);
    const auto found = opener->permissions.find("allow-default-urls");
    ASSERT_NE(found, opener->permissions.end());
    const Permission& permission = found->second;
    EXPECT_TRUE(permission.allowed_commands.empty());
    EXPECT_TRUE(permission.denied_commands.empty());
    ASSERT_TRUE(permission.scope);
    EXPECT_EQ(permission.scope->allowed, testing::default_url_scope());
    EXPECT_TRUE(permission.scope->denied.empty());
}

TEST(ShippedCatalogue, CoreDefaultNamesTheModulesDefaults) {
    const CatalogueEntry* core = catalogue().find("core");
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->permissions.empty());
    const std::vector<std::string> expected = {
        "core:path:default",  "core:event:default",     "core:window:default",
        "core:webview:default", "core:app:default",     "core:image:default",
        "core:resources:default", "core:menu:default",  "core:tray:default"};
    // Compares order as well as content, because references are expanded in the order in which the
    // set lists them.
    EXPECT_EQ(core->default_set, expected);
}

TEST(Catalogue, GeneratesThePairPerCommand) {
    const CatalogueEntry entry = generate_entry("demo", {"do_it", "stop"}, {"allow-do-it"});
    EXPECT_EQ(entry.key, "demo");
    EXPECT_EQ(entry.default_set, std::vector<std::string>{"allow-do-it"});
    std::vector<std::string> identifiers;
    for (const auto& [identifier, permission] : entry.permissions) identifiers.push_back(identifier);
    // Identifiers come out sorted, so both allow names precede both deny names, regardless of how
    // the commands were passed.
    EXPECT_EQ(identifiers, (std::vector<std::string>{"allow-do-it", "allow-stop", "deny-do-it", "deny-stop"}));
}

TEST(Catalogue, RefusesADuplicateEntry) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.add(generate_entry("demo", {"a"}, {})));
    // The second entry has a different command, which shows that the key alone decides. The count
    // below confirms that the first entry is still the only one.
    const Status again = catalogue.add(generate_entry("demo", {"b"}, {}));
    ASSERT_FALSE(again);
    EXPECT_EQ(catalogue.entry_count(), 1u);
}

// Covers both key forms: the core: prefix is dropped, and a hyphenated key without a colon is
// returned whole.
TEST(Catalogue, NamesThePluginOfAnEntry) {
    EXPECT_EQ(plugin_of_entry("core:window"), "window");
    EXPECT_EQ(plugin_of_entry("window-state"), "window-state");
}

}  // namespace
}  // namespace tessik::permissions
