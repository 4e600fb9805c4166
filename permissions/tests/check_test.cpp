/*
 * Checks how a resolved grant decides single requests, using a one-plugin catalogue and three
 * hand-written capabilities instead of the shipped ones. The helpers feed
 * PermissionGrant::resolve, which turns them into a grant or an error, and the grant is then asked
 * about each table row. The last test stops at resolution and looks at the error alone.
 */
#include <gtest/gtest.h>

#include "permissions/permission_grant.h"

namespace tessik::permissions {
namespace {

constexpr const char* front = "https://front.example/page";
constexpr const char* remote = "https://remote.example/page";

Catalogue alpha_catalogue() {
    Catalogue catalogue;
    EXPECT_TRUE(catalogue.add(generate_entry("alpha", {"read", "write", "erase"}, {})));
    return catalogue;
}

// One capability grants everything to "main" everywhere; a second one denies
// "write" to local pages only, and names another window, which a denial does
// not look at. A third grants "erase" by web view label alone.
std::vector<Capability> capabilities() {
    // A matching window label or a matching web view label is enough: the third capability has no
    // window pattern, yet it grants erase to window "any" with web view "view-1".
    return {
        Capability{.window_patterns = {"main"},
                   .webview_patterns = {},
                   .local_pages = LocalPages::allowed,
                   .remote_urls = {"https://remote.example/*"},
                   .permissions = {"alpha:allow-read", "alpha:allow-write"}},
        Capability{.window_patterns = {"elsewhere"},
                   .webview_patterns = {},
                   .local_pages = LocalPages::allowed,
                   .remote_urls = {},
                   .permissions = {"alpha:deny-write"}},
        Capability{.window_patterns = {},
                   .webview_patterns = {"view-*"},
                   .local_pages = LocalPages::allowed,
                   .remote_urls = {},
                   .permissions = {"alpha:allow-erase"}},
    };
}

struct CheckCase {
    const char* command;
    const char* origin;
    const char* window;
    const char* webview;
    bool granted;
    const char* why;
};

TEST(Check, DenialsWinByContextAndLabelsMatchWhole) {
    const std::vector<Capability> rules = capabilities();
    auto grant = PermissionGrant::resolve({"https://front.example/"}, alpha_catalogue(), rules);
    ASSERT_TRUE(grant) << grant.error().message;
    // plugin:alpha|write from front meets the first capability's grant and the second's local
    // denial, and is refused. From remote the denial does not apply, as its remote_urls is empty,
    // so the grant stands.
    const CheckCase cases[] = {
        {"plugin:alpha|write", front, "main", "main", false, "the local denial wins over the grant"},
        {"plugin:alpha|write", remote, "main", "main", true, "the denial does not cover remote pages"},
        {"plugin:alpha|read", front, "main", "main", true, "granted locally"},
        {"plugin:alpha|read", remote, "main", "main", true, "granted by the remote pattern"},
        {"plugin:alpha|read", "https://other.example/", "main", "main", false, "no context matches"},
        {"plugin:alpha|read", front, "main2", "main", false, "a glob without wildcards matches the whole label"},
        {"plugin:alpha|read", front, "xmain", "main", false, "no partial match at the end either"},
        {"plugin:alpha|erase", front, "any", "view-1", true, "granted by the web view label"},
        {"plugin:alpha|erase", front, "any", "view", false, "the web view glob needs its dash"},
        {"plugin:alpha|erase", remote, "any", "view-1", false, "that capability has no remote pages"},
    };
    for (const CheckCase& row : cases) {
        SCOPED_TRACE(row.why);
        // The request takes command, window, web view, origin, while a row holds the origin
        // second. All four are plain strings, so a swapped pair would still compile.
        const Status result = grant->check({row.command, row.window, row.webview, row.origin});
        EXPECT_EQ(result.has_value(), row.granted);
    }
}

TEST(Check, ResolvesOnlySoundCapabilities) {
    const Capability unknown{.window_patterns = {"main"},
                             .webview_patterns = {},
                             .local_pages = LocalPages::allowed,
                             .remote_urls = {},
                             .permissions = {"alpha:allow-nothing"}};
    const auto grant = PermissionGrant::resolve({"https://front.example/"}, alpha_catalogue(), std::span(&unknown, 1));
    ASSERT_FALSE(grant);
    // The message has to name the reference that failed, so that a bad capability can be traced to
    // the permission it asks for.
    EXPECT_NE(grant.error().message.find("alpha:allow-nothing"), std::string::npos);
}

}  // namespace
}  // namespace tessik::permissions
