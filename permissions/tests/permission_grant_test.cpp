/*
 * Tests the grant built from the shipped catalogue and capability against tables of expected
 * commands. Most tests share one grant, built on first use, and ask it through check(), allows()
 * or authorize(); the tests that need another start URL or a fresh state build their own. A large
 * matrix crosses commands, origins and window labels and computes the expected answer from three
 * facts, while smaller tables state single answers outright. Refusals are compared down to their
 * text.
 */
#include "permissions/permission_grant.h"

#include <gtest/gtest.h>

#include <set>

#include "permissions/command_name.h"
#include "permissions/shipped_catalogue.h"
#include "permissions/tests/shipped_tables.h"

namespace tessik::permissions {
namespace {

// The trailing slash matters to the matrix below, which compares this text with the origin rows to
// pick out a single one of them.
constexpr const char* start_url = "https://app.tessik.com/";

// Built once, on the first call, and kept for the whole run; callers get a const reference and
// share it. If building fails there is no grant to refer to, so the failure is recorded with its
// message and the process aborts.
const PermissionGrant& shipped() {
    static const PermissionGrant grant = [] {
        auto built = PermissionGrant::shipped({start_url});
        if (!built) {
            ADD_FAILURE() << built.error().message;
            std::abort();
        }
        // built is the result wrapper, not the grant, so a plain return of *built would copy; the
        // move takes the grant out of it.
        return std::move(*built);
    }();
    return grant;
}

// Joins the expected table into full names as the grant lists them: plugin "autostart" with
// command "enable" becomes "plugin:autostart|enable".
std::set<std::string> expected_allowed() {
    std::set<std::string> names;
    for (const auto& [plugin, commands] : testing::allowed_commands()) {
        for (const std::string& command : commands) names.insert("plugin:" + plugin + "|" + command);
    }
    return names;
}

// Takes the origin before the labels, unlike the request itself, so that both labels can default
// to "main". A caller that names only a window still asks with web view "main".
Status check(const PermissionGrant& grant, std::string_view command, std::string_view origin,
             std::string_view window = "main", std::string_view webview = "main") {
    return grant.check({command, window, webview, origin});
}

// The exact refusal text, with the command as the caller sent it and not as it was split.
std::string refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

TEST(ShippedGrant, CountsAndLists) {
    EXPECT_EQ(shipped().catalogue_entry_count(), 17u);
    EXPECT_EQ(shipped().catalogue_permission_count(), 403u);
    EXPECT_EQ(shipped().allowed_command_count(), 119u);
    const std::vector<std::string> listed = shipped().allowed_commands();
    // Comparing as sets ignores the order of the list, so the order is checked on its own in the
    // next step.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected_allowed());
    EXPECT_TRUE(std::ranges::is_sorted(listed));
}

// Which origins Algorithm 1 of the permission rules calls local: the shell's
// own schemes and the start URL's scheme, host and port. Only local requests
// reach the shipped grant here, because every https URL on the application's
// host with its default port is already local.
enum class Locality { local, remote };

// The locality is written by hand rather than asked of the classifier;
// OriginRowsAreClassifiedAsStated checks that the two agree, and the matrix relies on it.
struct OriginRow {
    const char* url;
    Locality locality;
};

const OriginRow origin_rows[] = {
    {"https://app.tessik.com", Locality::local},
    {"https://app.tessik.com/", Locality::local},
    {"https://app.tessik.com/settings/profile", Locality::local},
    {"https://app.tessik.com/inbox?folder=all&page=2#message-7", Locality::local},
    {"https://app.tessik.com:443/x", Locality::local},
    {"tessik://localhost", Locality::local},
    {"ipc://localhost", Locality::local},
    {"https://example.org", Locality::remote},
    {"https://example.org/app.tessik.com/", Locality::remote},
    {"https://challenges.cloudflare.com", Locality::remote},
    {"https://challenges.cloudflare.com/cdn-cgi/challenge-platform/h/b/turnstile", Locality::remote},
    {"http://app.tessik.com", Locality::remote},
    {"http://app.tessik.com/inbox", Locality::remote},
    {"https://app.tessik.com:8443/", Locality::remote},
    {"https://sub.app.tessik.com/", Locality::remote},
    {"about:blank", Locality::remote},
    {"blob:https://app.tessik.com/0b7c", Locality::remote},
    {"null", Locality::remote},
};

// The shipped window pattern is "main". The other labels differ from it in case, by a suffix, or
// by being empty, and none of them may match a prefixed command.
const char* const window_labels[] = {"main", "Main", "main2", ""};

// in_grant decides nothing for a name without the prefix: the matrix expects those to depend on
// the origin alone.
struct MatrixCommand {
    std::string name;
    bool in_grant;
    bool prefixed;
};

// Gives four spellings of each catalogue command, for example "plugin:autostart|enable",
// "plugin:autostart|enable|extra", "autostart|enable" and "enable". Only the first can be in the
// grant. The second still has the prefix but is no key of the table, and the last two count as
// unprefixed.
std::vector<MatrixCommand> matrix_commands() {
    const std::set<std::string> allowed = expected_allowed();
    std::vector<MatrixCommand> commands;
    for (const auto& [plugin, names] : testing::catalogue_commands()) {
        for (const std::string& command : names) {
            const std::string full = "plugin:" + plugin + "|" + command;
            commands.push_back({full, allowed.contains(full), true});
            commands.push_back({full + "|extra", false, true});
            commands.push_back({plugin + "|" + command, false, false});
            commands.push_back({command, false, false});
        }
    }
    // Two prefixed names outside the catalogue: an unknown plugin, and a known plugin with no bar
    // and so an empty command.
    commands.push_back({"plugin:nosuch|thing", false, true});
    commands.push_back({"plugin:autostart", false, true});
    return commands;
}

// Every granted call carries the scope values of the permissions that let
// it through: the opener's commands the default URLs, all others nothing.
TEST(ShippedGrant, DecisionMatrix) {
    const std::vector<MatrixCommand> commands = matrix_commands();
    // 201 catalogue commands in four spellings plus the two extra names make 806. With 18 origin
    // rows and 4 window labels the loops below ask 806 * 18 * 4 = 58032 questions. A change to the
    // catalogue has to change the 201 here too.
    ASSERT_EQ(commands.size(), 4u * 201u + 2u);
    const std::vector<nlohmann::json> no_values;
    // Collects disagreements instead of asserting inside the loops, so a broad failure is reported
    // once, with its count and first example.
    std::vector<std::string> mismatches;
    std::size_t granted_in_main_from_app = 0;
    for (const MatrixCommand& command : commands) {
        // The test is on the name's beginning, so refused opener commands get the default URLs as
        // expected scope too. That does no harm, because the scope is compared only when the call
        // was granted.
        const bool opener = command.prefixed && command.name.starts_with("plugin:opener|");
        const std::vector<nlohmann::json>& expected_scope = opener ? testing::default_url_scope() : no_values;
        for (const OriginRow& origin : origin_rows) {
            const bool local = origin.locality == Locality::local;
            for (const char* window : window_labels) {
                // A prefixed command needs all three: in the grant, a local page and the window
                // "main". An unprefixed one is let through from any local page whatever the
                // window, so "enable" passes in "Main" but "plugin:autostart|enable" does not.
                const bool expected = command.prefixed ? command.in_grant && local && std::string_view(window) == "main"
                                                       : local;
                const auto result = shipped().authorize({command.name, window, "main", origin.url});
                if (result.has_value() != expected) {
                    mismatches.push_back(command.name + " from " + origin.url + " in \"" + window + "\"");
                }
                if (!result && result.error().message != refusal(command.name)) {
                    mismatches.push_back("text: " + result.error().message);
                }
                // The denied list has to be empty in every granted case, since the shipped
                // capability brings no denied scope values.
                if (result && (result->allowed != expected_scope || !result->denied.empty())) {
                    mismatches.push_back("scope of " + command.name + ": " + nlohmann::json(result->allowed).dump());
                }
                // Narrowed to one origin row and one window label, so that each granted command is
                // counted once. Without this, 7 local rows would count 119 commands as 833.
                if (result && command.prefixed && std::string_view(origin.url) == start_url &&
                    std::string_view(window) == "main") {
                    ++granted_in_main_from_app;
                }
            }
        }
    }
    EXPECT_EQ(granted_in_main_from_app, 119u);
    // The streamed part is evaluated only when the assertion fails, which means the list is not
    // empty, so front() is not called on an empty vector.
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches, first: " << mismatches.front();
}

TEST(ShippedGrant, OriginRowsAreClassifiedAsStated) {
    for (const OriginRow& origin : origin_rows) {
        const bool local = shipped().classify(origin.url).kind == OriginKind::local;
        EXPECT_EQ(local, origin.locality == Locality::local) << origin.url;
    }
}

// Has no web view field: these rows go through the check() helper, which fills in "main".
struct EdgeCase {
    const char* command;
    const char* origin;
    const char* window;
    bool granted;
};

TEST(ShippedGrant, EdgeCases) {
    const EdgeCase cases[] = {
        {"plugin:autostart|enable", "https://app.tessik.com/any/path", "main", true},
        {"plugin:autostart|enable", "https://elsewhere.example/", "main", false},
        {"plugin:autostart|enable", "https://app.tessik.com/", "settings", false},
        // The double-click on a drag region maximises; the press does not drag.
        {"plugin:window|internal_toggle_maximize", start_url, "main", true},
        {"plugin:window|start_dragging", start_url, "main", false},
        {"plugin:window|close", start_url, "main", false},
        {"plugin:window|show", start_url, "main", false},
        {"plugin:window|set_title", start_url, "main", false},
        {"plugin:webview|print", start_url, "main", false},
        {"plugin:webview|set_webview_zoom", start_url, "main", false},
        // Passes the check; the missing plugin answers at dispatch.
        {"plugin:updater|check", start_url, "main", true},
        {"plugin:tray|new", start_url, "main", true},
        // With the default URLs as its scope (the decision matrix looks at it).
        {"plugin:opener|open_url", start_url, "main", true},
        {"plugin:opener|reveal_item_in_dir", start_url, "main", false},
        {"plugin:opener|open_path", start_url, "main", false},
        {"plugin:process|restart", start_url, "main", true},
        {"plugin:process|exit", start_url, "main", false},
        {"plugin:deep-link|get_current", start_url, "main", true},
        {"plugin:deep-link|register", start_url, "main", false},
        {"plugin:deep-link|unregister", start_url, "main", false},
        {"plugin:deep-link|is_registered", start_url, "main", false},
        {"plugin:window-state|save_window_state", start_url, "main", false},
        {"plugin:app|shell_version", start_url, "main", true},
        {"plugin:app|default_window_icon", start_url, "main", false},
        // Not a key of the table, although it splits into "autostart" and "enable".
        {"plugin:autostart|enable|now", start_url, "main", false},
        // An unprefixed name is for the application's handler: not checked from
        // a local page, refused from any other.
        {"get_config", start_url, "main", true},
        {"get_config", "https://elsewhere.example/", "main", false},
        {"get_config", "https://challenges.cloudflare.com", "main", false},
        // A plugin that does not exist is refused by the check, before dispatch.
        {"plugin:nosuch|thing", start_url, "main", false},
        // The channel fetch is answered from any page and any window.
        {"plugin:__channel__|fetch", start_url, "main", true},
        {"plugin:__channel__|fetch", "https://challenges.cloudflare.com", "main", true},
        {"plugin:__channel__|fetch", "about:blank", "other", true},
        {"plugin:__channel__|fetch", "null", "", true},
        {"plugin:__channel__|fetch|x", start_url, "main", false},
        {"plugin:__channel__|other", start_url, "main", false},
    };
    for (const EdgeCase& row : cases) {
        SCOPED_TRACE(std::string(row.command) + " from " + row.origin + " in " + row.window);
        const Status result = check(shipped(), row.command, row.origin, row.window);
        // A fatal assertion, so the first wrong row ends the test; it also keeps the message
        // comparison below to rows that were meant to be refused.
        ASSERT_EQ(result.has_value(), row.granted);
        if (!result) {
            EXPECT_EQ(result.error().message, refusal(row.command));
        }
    }
}

TEST(ShippedGrant, RefusalNamesTheCommandExactlyAsSent) {
    // The name has a second bar and the page is foreign. The text must still show the whole name,
    // not just the "enable" that the split would yield.
    const Status result = check(shipped(), "plugin:autostart|enable|word", "https://elsewhere.example/");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Command plugin:autostart|enable|word not allowed by ACL");
}

// Origins are remembered by their text up to a bound; past it each is
// classified afresh. The decisions are the same either way, and the same
// from allows(), check() and authorize().
TEST(ShippedGrant, DecisionsHoldPastTheRememberedOrigins) {
    // A grant of its own, because the shared one may already remember origins from other tests,
    // and the point at which the bound is reached would then depend on test order.
    auto grant = PermissionGrant::shipped({start_url});
    ASSERT_TRUE(grant);
    // Asks the same question in three ways and returns the answer of allows(), so each call below
    // also checks that check() and authorize() agree with it.
    auto decide = [&grant](std::string_view origin) {
        const CommandRequest request{"plugin:autostart|enable", "main", "main", origin};
        const bool allowed = grant->allows(request);
        EXPECT_EQ(grant->check(request).has_value(), allowed) << origin;
        EXPECT_EQ(grant->authorize(request).has_value(), allowed) << origin;
        return allowed;
    };
    // The first round brings in 100 new origin texts; the second repeats the same ones, some of
    // which may now be remembered and some not. Asking for the application's origin after each
    // host shows that its answer does not change as the others pile up.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            EXPECT_FALSE(decide("https://host" + std::to_string(i) + ".example"));
            EXPECT_TRUE(decide("https://app.tessik.com"));
        }
        EXPECT_TRUE(decide("https://app.tessik.com/first/seen/late"));
        // Begins like the application's origin but names another host, so a lookup by prefix would
        // give the wrong answer here.
        EXPECT_FALSE(decide("https://app.tessik.com.example"));
        EXPECT_FALSE(decide("null"));
    }
}

TEST(ShippedGrant, WebviewLabelDoesNotStandInForTheWindow) {
    // The shipped capability has no web view patterns, so the window label alone decides: web view
    // "main" does not help window "other", and any web view will do inside window "main".
    EXPECT_FALSE(check(shipped(), "plugin:autostart|enable", start_url, "other", "main"));
    EXPECT_TRUE(check(shipped(), "plugin:autostart|enable", start_url, "main", "anything"));
}

// The remote entries only decide when the frontend lies elsewhere, so this
// grant puts the frontend on another host than the one its pattern names.
TEST(ShippedGrant, RemotePatternCoversTheHostOverHttpsOnly) {
    auto catalogue = shipped_catalogue();
    ASSERT_TRUE(catalogue);
    const Capability capability = shipped_capability("app.tessik.com");
    // The catalogue is moved into the grant and must not be used after this, while the capability
    // is passed as a span of one over the local object.
    auto grant = PermissionGrant::resolve({"https://front.example/"}, std::move(*catalogue),
                                          std::span(&capability, 1));
    ASSERT_TRUE(grant) << grant.error().message;
    const struct {
        const char* origin;
        bool granted;
    } cases[] = {
        {"https://app.tessik.com", true},
        {"https://app.tessik.com/deep/path?q=1&r=2#frag", true},
        {"https://app.tessik.com:443/", true},
        {"http://app.tessik.com/", false},
        {"https://app.tessik.com:8443/", false},
        {"https://sub.app.tessik.com/", false},
        {"https://app.tessik.com.evil.example/", false},
        {"wss://app.tessik.com/", false},
        {"https://front.example/", true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(check(*grant, "plugin:autostart|enable", row.origin).has_value(), row.granted) << row.origin;
        // Two controls for each origin, including the granted ones: a label that differs in case,
        // and a command outside the grant. A pass on origin alone would show up here.
        EXPECT_FALSE(check(*grant, "plugin:autostart|enable", row.origin, "Main")) << row.origin;
        EXPECT_FALSE(check(*grant, "plugin:process|exit", row.origin)) << row.origin;
    }
}

TEST(ShippedGrant, StartUrlWithAPort) {
    auto grant = PermissionGrant::shipped({"https://localhost:8443/"});
    ASSERT_TRUE(grant) << grant.error().message;
    EXPECT_TRUE(check(*grant, "plugin:autostart|enable", "https://localhost:8443/page"));
    // No written port means 443, so this is a different origin from the start URL on 8443.
    EXPECT_FALSE(check(*grant, "plugin:autostart|enable", "https://localhost/page"));
}

TEST(ShippedGrant, RefusesAStartUrlThatIsNotHttps) {
    for (const char* url : {"http://app.tessik.com/", "not a url", "", "tessik://localhost/"}) {
        EXPECT_FALSE(PermissionGrant::shipped({url})) << url;
    }
}

}  // namespace
}  // namespace tessik::permissions
