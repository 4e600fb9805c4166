#include "main_window/policy/navigation_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessik::main_window {
namespace {

using shell::NewWindowAnswer;

constexpr const char* application_host = "app.tessik.test";
constexpr const char* challenge_host = "challenges.cloudflare.test";

// The policy with a stand-in for the system's open: it records each URL
// text and answers with a configurable verdict.
class NavigationPolicyTest : public testing::Test {
protected:
    NavigationPolicy policy() {
        return NavigationPolicy({application_host, challenge_host}, ExternalHandOff([this](const std::string& url) {
                                    m_handed_off.push_back(url);
                                    if (m_open_fails) return Status(fail("no handler"));
                                    return Status();
                                }));
    }

    std::vector<std::string> m_handed_off;
    bool m_open_fails = false;
};

struct NavigationCase {
    const char* url;
    bool allowed;
    std::vector<std::string> handed_off;
};

TEST_F(NavigationPolicyTest, DecidesByTheFirstMatchingRow) {
    const NavigationCase cases[] = {
        // The application's own host over https, whatever the path, port or credentials.
        {"https://app.tessik.test/", true, {}},
        {"https://app.tessik.test/any/path?q=1#f", true, {}},
        {"https://app.tessik.test:8443/x", true, {}},
        {"https://user:secret@app.tessik.test/", true, {}},
        // Case differences vanish in parsing, on the host and the scheme.
        {"https://APP.Tessik.TEST/Path", true, {}},
        {"HTTPS://app.tessik.test/", true, {}},
        // The challenge host.
        {"https://challenges.cloudflare.test/cdn-cgi/challenge", true, {}},
        // Local content.
        {"blob:https://app.tessik.test/6b1d1c6e-7b0e", true, {}},
        {"data:text/html,<p>hi</p>", true, {}},
        {"about:blank", true, {}},
        {"about:srcdoc", true, {}},
        // The application's host without TLS goes to the browser.
        {"http://app.tessik.test/", false, {"http://app.tessik.test/"}},
        // Other https hosts, including look-alikes, go to the browser whole.
        {"https://other.test/p?q=1#frag", false, {"https://other.test/p?q=1#frag"}},
        {"https://app.tessik.test.evil.test/", false, {"https://app.tessik.test.evil.test/"}},
        {"https://app.tessik.test@evil.test/", false, {"https://app.tessik.test@evil.test/"}},
        {"https://evil.test/?https://app.tessik.test/", false, {"https://evil.test/?https://app.tessik.test/"}},
        {"https://tessik.test/", false, {"https://tessik.test/"}},
        // What goes out is the serialised URL, not the raw text.
        {"https://Other.TEST/a b", false, {"https://other.test/a%20b"}},
        // Mail and telephone handlers.
        {"mailto:someone@example.test?subject=Hi", false, {"mailto:someone@example.test?subject=Hi"}},
        {"tel:+15551234567", false, {"tel:+15551234567"}},
        // Every other scheme is refused and goes nowhere.
        {"ftp://example.test/file", false, {}},
        {"file:///etc/passwd", false, {}},
        {"app.tessik://open?x=1", false, {}},
        {"javascript:alert(1)", false, {}},
        {"ws://app.tessik.test/", false, {}},
        // Texts that do not parse are refused without a hand-off.
        {"https://", false, {}},
        {"http://[::1", false, {}},
        {"not a url", false, {}},
        {"", false, {}},
    };
    const auto navigation = policy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        m_handed_off.clear();
        EXPECT_EQ(navigation.allow_navigation_to(c.url), c.allowed);
        EXPECT_EQ(m_handed_off, c.handed_off);
    }
}

TEST_F(NavigationPolicyTest, ParsedUrlsTakeTheSameRows) {
    const auto navigation = policy();
    EXPECT_TRUE(navigation.allow_navigation(*web::Url::parse("https://app.tessik.test/a")));
    EXPECT_FALSE(navigation.allow_navigation(*web::Url::parse("https://other.test/a")));
    EXPECT_EQ(m_handed_off, std::vector<std::string>{"https://other.test/a"});
}

TEST_F(NavigationPolicyTest, AFailedHandOffLeavesTheNavigationRefused) {
    m_open_fails = true;
    const auto navigation = policy();
    EXPECT_FALSE(navigation.allow_navigation_to("https://other.test/"));
    EXPECT_EQ(navigation.answer_new_window_for("https://other.test/"), NewWindowAnswer::Deny);
    EXPECT_EQ(m_handed_off, (std::vector<std::string>{"https://other.test/", "https://other.test/"}));
}

TEST_F(NavigationPolicyTest, NewWindowsAreAlwaysDeniedAndHandedOff) {
    const NavigationCase cases[] = {
        // Even the application's own pages open in the browser, not a window.
        {"https://app.tessik.test/popup", false, {"https://app.tessik.test/popup"}},
        {"https://other.test/?q#f", false, {"https://other.test/?q#f"}},
        {"http://other.test/", false, {"http://other.test/"}},
        {"mailto:someone@example.test", false, {"mailto:someone@example.test"}},
        {"about:blank", false, {}},
        {"file:///etc/passwd", false, {}},
        {"not a url", false, {}},
    };
    const auto navigation = policy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        m_handed_off.clear();
        EXPECT_EQ(navigation.answer_new_window_for(c.url), NewWindowAnswer::Deny);
        EXPECT_EQ(m_handed_off, c.handed_off);
    }
}

TEST(HandOffScheme, OnlyWebMailAndTelephone) {
    for (const char* scheme : {"http", "https", "mailto", "tel"}) EXPECT_TRUE(is_hand_off_scheme(scheme)) << scheme;
    for (const char* scheme : {"ftp", "file", "app.tessik", "javascript", "HTTPS", "sms", ""}) {
        EXPECT_FALSE(is_hand_off_scheme(scheme)) << scheme;
    }
}

}  // namespace
}  // namespace tessik::main_window
