#include "main_window/offline/load_failure_policy.h"

#include <gtest/gtest.h>

namespace tessik::main_window {
namespace {

using shell::LoadFailureReason;

constexpr const char* start = "https://app.tessik.test/";

struct Case {
    LoadFailureReason reason;
    const char* url;
    // Empty when the failure is left to the web view.
    const char* retry_url;
    const char* host = "";
    BuiltinPageKind page = BuiltinPageKind::Offline;
    AutoRetry auto_retry = AutoRetry::Yes;
};

TEST(LoadFailurePolicy, NetworkTlsAndServerFailuresGetThePageAndTheRightUrlToRetry) {
    const Case cases[] = {
        // The start page itself.
        {LoadFailureReason::Network, start, start, "app.tessik.test"},
        // A page of the application comes back where it was.
        {LoadFailureReason::Network, "https://app.tessik.test/inbox?folder=2#top",
         "https://app.tessik.test/inbox?folder=2#top", "app.tessik.test"},
        // Another origin, even on the same host, starts over at the start URL;
        // the page names the host that could not be reached.
        {LoadFailureReason::Network, "https://challenge.test/check", start, "challenge.test"},
        {LoadFailureReason::Network, "https://app.tessik.test:8443/", start, "app.tessik.test"},
        {LoadFailureReason::Network, "http://app.tessik.test/", start, "app.tessik.test"},
        // An address that does not parse names the start URL's host.
        {LoadFailureReason::Network, "not a url", start, "app.tessik.test"},
        // A failed secure connection is shown as such and never retried alone.
        {LoadFailureReason::Tls, start, start, "app.tessik.test", BuiltinPageKind::NotSecure, AutoRetry::No},
        {LoadFailureReason::Tls, "https://app.tessik.test/a", "https://app.tessik.test/a", "app.tessik.test",
         BuiltinPageKind::NotSecure, AutoRetry::No},
        // A server error of the application is retried like an outage.
        {LoadFailureReason::ServerError, start, start, "app.tessik.test", BuiltinPageKind::ServerError},
        {LoadFailureReason::ServerError, "https://app.tessik.test/inbox", "https://app.tessik.test/inbox",
         "app.tessik.test", BuiltinPageKind::ServerError},
        // Another site's error page, even on the same host, is that site's
        // page to show.
        {LoadFailureReason::ServerError, "https://challenge.test/check", ""},
        {LoadFailureReason::ServerError, "https://app.tessik.test:8443/", ""},
        {LoadFailureReason::ServerError, "http://app.tessik.test/", ""},
        {LoadFailureReason::ServerError, "not a url", ""},
        // Stopped loads and other failures are not the page's business.
        {LoadFailureReason::Cancelled, start, ""},
        {LoadFailureReason::Other, start, ""},
    };
    const auto start_url = web::Url::parse(start);
    ASSERT_TRUE(start_url);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto response = respond_to_load_failure({c.reason, c.url}, *start_url);
        if (std::string(c.retry_url).empty()) {
            EXPECT_FALSE(response);
            continue;
        }
        ASSERT_TRUE(response);
        EXPECT_EQ(response->retry_url, c.retry_url);
        EXPECT_EQ(response->host, c.host);
        EXPECT_EQ(response->page, c.page);
        EXPECT_EQ(response->auto_retry, c.auto_retry);
    }
}

TEST(LoadFailurePolicy, TheUrlToLoadAgainStaysOnTheApplication) {
    const auto start_url = web::Url::parse(start);
    ASSERT_TRUE(start_url);
    const struct {
        const char* url;
        const char* again;
    } cases[] = {
        {"https://app.tessik.test/inbox?x=1", "https://app.tessik.test/inbox?x=1"},
        {"https://elsewhere.test/", start},
        {"", start},
        {"tessik-builtin://window/", start},
    };
    for (const auto& c : cases) EXPECT_EQ(url_to_load_again(c.url, *start_url), c.again) << c.url;
}

}  // namespace
}  // namespace tessik::main_window
