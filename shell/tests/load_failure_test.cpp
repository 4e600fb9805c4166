#include "shell/load_failure.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(LoadFailureReason, FollowsTheErrorsDomainAndCode) {
    using Domain = LoadErrorDomain;
    using Reason = LoadFailureReason;
    struct Case {
        const char* why;
        Domain domain;
        int code;
        Reason reason;
    };
    const Case cases[] = {
        // Stops: nothing went wrong, something else took the load's place.
        {"a newer load", Domain::WebKitNetwork, 302, Reason::Cancelled},
        {"a cancelled read", Domain::GioIo, 19, Reason::Cancelled},
        {"a refused navigation", Domain::WebKitPolicy, 102, Reason::Cancelled},
        {"the media player took it", Domain::WebKitPlugin, 204, Reason::Cancelled},
        // Whatever the certificate or handshake said.
        {"an untrusted certificate", Domain::GioTls, 2, Reason::Tls},
        {"a failed handshake", Domain::GioTls, 4, Reason::Tls},
        // Refused by the web view, or nowhere to go.
        {"content it cannot show", Domain::WebKitPolicy, 100, Reason::Other},
        {"an address it cannot show", Domain::WebKitPolicy, 101, Reason::Other},
        {"a restricted port", Domain::WebKitPolicy, 103, Reason::Other},
        {"a plugin that fails", Domain::WebKitPlugin, 299, Reason::Other},
        {"an unknown scheme", Domain::WebKitNetwork, 301, Reason::Other},
        {"a missing file", Domain::WebKitNetwork, 303, Reason::Other},
        // The connection's own failures.
        {"a transport failure", Domain::WebKitNetwork, 300, Reason::Network},
        {"a network failure", Domain::WebKitNetwork, 399, Reason::Network},
        {"a time-out", Domain::GioIo, 24, Reason::Network},
        {"a refused connection", Domain::GioIo, 39, Reason::Network},
        {"a name that does not resolve", Domain::Other, 0, Reason::Network},
        // A code means something only within its own domain.
        {"another domain's cancel", Domain::Other, 302, Reason::Network},
        {"a policy code elsewhere", Domain::GioIo, 102, Reason::Network},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_failure_reason(c.domain, c.code), c.reason) << c.why;
    }
}

TEST(LoadFailure, OnlyTheFiveHundredsAreServerErrors) {
    for (int status : {500, 502, 503, 599}) EXPECT_TRUE(is_server_error_status(status)) << status;
    // A refusal, a missing page or a redirect is an answer the page shows.
    for (int status : {0, 200, 204, 301, 401, 403, 404, 499, 600}) EXPECT_FALSE(is_server_error_status(status)) << status;
}

}  // namespace
}  // namespace tessik::shell
