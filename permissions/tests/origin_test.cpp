/*
 * Pins down which page URLs count as the application's own. OriginClassifier::create parses the
 * frontend URL or fails, and classify then labels a request URL local or remote and hands back the
 * parsed URL when there is one. is_serialised_origin answers a separate question about text:
 * whether a string has the exact form of an Origin header value.
 */
#include "permissions/origin.h"

#include <gtest/gtest.h>

namespace tessik::permissions {
namespace {

struct OriginCase {
    const char* request_url;
    OriginKind expected;
    const char* why;
};

TEST(OriginClassifier, LocalMeansOwnSchemesOrTheFrontendsSchemeHostAndPort) {
    auto classifier = OriginClassifier::create("https://app.tessik.com/");
    ASSERT_TRUE(classifier) << classifier.error().message;
    // Scheme, host and effective port are compared after parsing: under https, :443 equals no port
    // at all, and APP.Tessik.com equals app.tessik.com. Text that does not parse ends up remote
    // rather than as an error.
    const OriginCase cases[] = {
        {"https://app.tessik.com", OriginKind::local, "an Origin header of the frontend"},
        {"https://app.tessik.com/", OriginKind::local, "the start URL itself"},
        {"https://app.tessik.com/a/b?q=1#frag", OriginKind::local, "any path, query and fragment"},
        {"https://app.tessik.com:443/x", OriginKind::local, "the default port written out"},
        {"https://APP.Tessik.com/", OriginKind::local, "hosts compare after normalisation"},
        {"tessik://localhost", OriginKind::local, "the shell's own address"},
        {"tessik://localhost/index.html", OriginKind::local, "a page on the shell's own address"},
        {"ipc://localhost", OriginKind::local, "the bridge scheme"},
        {"ipc://localhost/plugin%3Aautostart%7Cenable", OriginKind::local, "a bridge request URL"},
        {"http://app.tessik.com", OriginKind::remote, "another scheme on the application's host"},
        {"https://app.tessik.com:8443/", OriginKind::remote, "another port"},
        {"https://sub.app.tessik.com/", OriginKind::remote, "a subdomain is another host"},
        {"https://app.tessik.com.evil.example/", OriginKind::remote, "a host that only starts alike"},
        {"https://challenges.cloudflare.com", OriginKind::remote, "the challenge host"},
        {"https://example.org/", OriginKind::remote, "any other site"},
        {"about:blank", OriginKind::remote, "a blank frame"},
        {"blob:https://app.tessik.com/0b7c", OriginKind::remote, "a blob URL is not the frontend's URL"},
        {"data:text/html,hi", OriginKind::remote, "a data URL"},
        {"null", OriginKind::remote, "an opaque origin's header does not parse"},
        {"", OriginKind::remote, "no URL at all"},
    };
    for (const OriginCase& row : cases) {
        SCOPED_TRACE(std::string(row.request_url) + " (" + row.why + ")");
        const RequestOrigin origin = classifier->classify(row.request_url);
        EXPECT_EQ(origin.kind, row.expected);
    }
}

TEST(SerialisedOrigin, OnlyAnOriginAsADocumentWritesItCounts) {
    // A serialised origin is scheme, host and a port other than the default, already normalised.
    // So :8443 passes and :443 fails, as do a trailing slash and an upper-case host. "null" is
    // what an opaque origin serialises to, and the match is case-sensitive, so "Null" fails.
    const std::pair<const char*, bool> cases[] = {
        {"https://app.tessik.com", true},
        {"https://app.tessik.com:8443", true},
        {"http://127.0.0.1:47443", true},
        {"tessik://localhost", true},
        {"null", true},
        {"https://app.tessik.com/", false},
        {"https://app.tessik.com/inbox", false},
        {"https://app.tessik.com?q", false},
        {"https://app.tessik.com#f", false},
        {"https://user@app.tessik.com", false},
        {"https://app.tessik.com:443", false},
        {"https://APP.tessik.com", false},
        {"about:blank", false},
        {"data:text/html,hi", false},
        {"Null", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(is_serialised_origin(text), expected) << text;
}

TEST(OriginClassifier, RemoteRequestsKeepTheirParsedUrl) {
    auto classifier = OriginClassifier::create("https://app.tessik.com/");
    ASSERT_TRUE(classifier);
    const RequestOrigin parsed = classifier->classify("https://example.org/x?y#z");
    ASSERT_TRUE(parsed.url);
    EXPECT_EQ(parsed.url->href(), "https://example.org/x?y#z");
    // classify has no error result: unparsable text gives a remote origin with an empty url, so a
    // caller must test url before reading it.
    EXPECT_FALSE(classifier->classify("null").url);
}

TEST(OriginClassifier, FrontendWithAPortIsLocalOnlyOnThatPort) {
    auto classifier = OriginClassifier::create("https://localhost:8443/");
    ASSERT_TRUE(classifier);
    EXPECT_EQ(classifier->classify("https://localhost:8443").kind, OriginKind::local);
    // Without a written port https means 443, which is not 8443, so the same host is remote here.
    EXPECT_EQ(classifier->classify("https://localhost").kind, OriginKind::remote);
}

TEST(OriginClassifier, RefusesAFrontendThatDoesNotParse) {
    // The failure comes back in the result of create, so it must be tested before classify is
    // called.
    EXPECT_FALSE(OriginClassifier::create("not a url"));
}

}  // namespace
}  // namespace tessik::permissions
