#include "main_window/policy/navigation_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "main_window/policy/hand_off_budget.h"

namespace tessik::main_window {
namespace {

using shell::NavigationRequest;
using shell::NewWindowAnswer;
using namespace std::chrono_literals;

constexpr const char* application_host = "app.tessik.test";
constexpr const char* challenge_host = "challenges.cloudflare.test";
constexpr const char* application_page = "https://app.tessik.test/home";

// What the application's own top document asks for without a click.
NavigationRequest from_application(std::string url) {
    return {.url = std::move(url), .initiator = application_page, .top_document = application_page};
}

// The policy with a stand-in for the system's open, which records each URL
// text and answers with a configurable verdict, and a clock of the test's.
class NavigationPolicyTest : public testing::Test {
protected:
    NavigationPolicy policy() {
        OpenUrl open = [this](const std::string& url) {
            m_handed_off.push_back(url);
            if (m_open_fails) return Status(fail("no handler"));
            return Status();
        };
        return NavigationPolicy({application_host, challenge_host},
                                ExternalHandOff(std::move(open), [this] { return m_now; }));
    }

    // Lets the budget fill up again, for tables that are not about it.
    void later() { m_now += 10s; }

    std::vector<std::string> m_handed_off;
    bool m_open_fails = false;
    std::chrono::steady_clock::time_point m_now{};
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
        later();
        EXPECT_EQ(navigation.allow_navigation(from_application(c.url)), c.allowed);
        EXPECT_EQ(m_handed_off, c.handed_off);
    }
}

TEST_F(NavigationPolicyTest, ParsedUrlsTakeTheSameRows) {
    const auto navigation = policy();
    EXPECT_TRUE(navigation.stays_in_window(*web::Url::parse("https://app.tessik.test/a")));
    EXPECT_FALSE(navigation.stays_in_window(*web::Url::parse("https://other.test/a")));
    EXPECT_TRUE(m_handed_off.empty());
}

// A frame of another site, or anything the request does not say came from
// the application's own page, hands nothing to the system without a click.
TEST_F(NavigationPolicyTest, HandsOffOnlyForTheUserOrTheApplicationsTopDocument) {
    constexpr const char* frame = "https://127.0.0.1:47443/frame.html";
    struct Case {
        const char* why;
        bool user_gesture;
        const char* initiator;
        const char* top_document;
        bool handed_off;
    };
    const Case cases[] = {
        {"the application's page", false, application_page, application_page, true},
        {"the application's page, origin only", false, "https://app.tessik.test/", application_page, true},
        {"the application's page, clicked", true, application_page, application_page, true},
        {"a frame of another site", false, frame, application_page, false},
        {"a frame of another site, clicked", true, frame, application_page, true},
        {"no initiator said", false, "", application_page, false},
        {"no initiator said, clicked", true, "", application_page, true},
        {"the application's frame in another site's page", false, application_page, frame, false},
        {"a look-alike host", false, "https://app.tessik.test.evil.test/", application_page, false},
        {"the application's host without TLS", false, "http://app.tessik.test/", application_page, false},
    };
    const auto navigation = policy();
    for (const auto& c : cases) {
        for (const char* target : {"https://other.test/login", "mailto:someone@example.test", "tel:+15551234567"}) {
            SCOPED_TRACE(std::string(c.why) + " to " + target);
            m_handed_off.clear();
            later();
            const NavigationRequest request{target, c.user_gesture, c.initiator, c.top_document};
            EXPECT_FALSE(navigation.allow_navigation(request));
            EXPECT_EQ(navigation.answer_new_window(request), NewWindowAnswer::Deny);
            const std::vector<std::string> expected =
                c.handed_off ? std::vector<std::string>{target, target} : std::vector<std::string>{};
            EXPECT_EQ(m_handed_off, expected);
        }
    }
}

// A few at once, then a few a second, whoever asks.
TEST_F(NavigationPolicyTest, HandsOffAFewLinksASecondAtMost) {
    const auto navigation = policy();
    NavigationRequest clicked{.url = "https://other.test/", .user_gesture = true};
    for (int n = 0; n < 10; ++n) EXPECT_FALSE(navigation.allow_navigation(clicked));
    EXPECT_EQ(m_handed_off.size(), static_cast<std::size_t>(HandOffBudget::burst));
    m_now += 1s;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(navigation.answer_new_window(clicked), NewWindowAnswer::Deny);
    EXPECT_EQ(m_handed_off.size(), static_cast<std::size_t>(HandOffBudget::burst + HandOffBudget::per_second));
    // A third of a second buys one more, not a burst.
    m_now += 1000ms / 3 + 1ms;
    for (int n = 0; n < 10; ++n) navigation.allow_navigation(clicked);
    EXPECT_EQ(m_handed_off.size(), static_cast<std::size_t>(HandOffBudget::burst + HandOffBudget::per_second + 1));
    // Copies of the policy, as the window's handlers hold, share one budget.
    const auto copy = navigation;
    EXPECT_FALSE(copy.allow_navigation(clicked));
    EXPECT_EQ(m_handed_off.size(), static_cast<std::size_t>(HandOffBudget::burst + HandOffBudget::per_second + 1));
}

TEST(HandOffBudgetClock, AClockThatGoesBackAddsNothing) {
    auto now = std::chrono::steady_clock::time_point{} + 100s;
    HandOffBudget budget([&] { return now; });
    for (int n = 0; n < HandOffBudget::burst; ++n) EXPECT_TRUE(budget.take());
    EXPECT_FALSE(budget.take());
    now -= 50s;
    EXPECT_FALSE(budget.take());
    now += 1s;
    EXPECT_FALSE(budget.take()) << "still before the last fill";
}

TEST_F(NavigationPolicyTest, AFailedHandOffLeavesTheNavigationRefused) {
    m_open_fails = true;
    const auto navigation = policy();
    EXPECT_FALSE(navigation.allow_navigation(from_application("https://other.test/")));
    EXPECT_EQ(navigation.answer_new_window(from_application("https://other.test/")), NewWindowAnswer::Deny);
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
        later();
        EXPECT_EQ(navigation.answer_new_window(from_application(c.url)), NewWindowAnswer::Deny);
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
