#include "web/url_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessik::web {
namespace {

struct MatchCase {
    const char* pattern;
    const char* input;
    bool match;
    const char* why;
};

void check_all(const MatchCase* begin, const MatchCase* end, bool permission) {
    for (const MatchCase* row = begin; row != end; ++row) {
        auto pattern = permission ? UrlPattern::compile_for_permission(row->pattern) : UrlPattern::compile(row->pattern);
        ASSERT_TRUE(pattern) << row->why << ": " << row->pattern << ": " << pattern.error().message;
        EXPECT_EQ(pattern->test(row->input), row->match) << row->why << ": " << row->pattern << " vs " << row->input;
    }
}

TEST(UrlPatternSyntax, FixedTextAndCanonicalisation) {
    const MatchCase rows[] = {
        {"https://app.example.com/x", "https://app.example.com/x", true, "exact URL"},
        {"https://app.example.com/x", "https://app.example.com/y", false, "another path"},
        {"https://app.example.com/x", "https://app.example.com/x?q", true, "a missing search is *"},
        {"https://app.example.com/x?", "https://app.example.com/x?q", false, "an empty search is empty"},
        {"https://EXAMPLE.com/x", "https://example.com/x", true, "hostname canonicalised"},
        {"https://münchen.de/x", "https://xn--mnchen-3ya.de/x", true, "IDNA in the pattern"},
        {"https://example.com/a b", "https://example.com/a%20b", true, "path text percent-encoded"},
        {"https://example.com/a/../b", "https://example.com/b", true, "dot segments resolved"},
        {"https://example.com:443/x", "https://example.com/x", true, "default port is the empty port"},
        {"https://example.com:8080/x", "https://example.com/x", false, "another port"},
        {"https://[\\:\\:1]/x", "https://[0::1]/x", true, "IPv6 hostname, its colons escaped"},
        {"https://user\\:pass@example.com/x", "https://user:pass@example.com/x", true, "credentials, : escaped"},
        {"https://user\\:pass@example.com/x", "https://example.com/x", false, "credentials must match"},
        {"https://user:pass@example.com/x", "https://user:pass@example.com/x", false, "\":pass\" is a named group"},
        {"data\\:foo", "data:foo", true, "escaped : keeps an opaque scheme's text"},
        {"foo://bar/*", "foo://bar/x", true, "non-special hierarchical URL"},
        {"file:///*", "file:///etc/passwd", true, "file URLs"},
    };
    check_all(std::begin(rows), std::end(rows), false);
}

TEST(UrlPatternSyntax, Wildcards) {
    const MatchCase rows[] = {
        {"https://app.example.com/*", "https://app.example.com/", true, "* matches the empty path rest"},
        {"https://app.example.com/*", "https://app.example.com/a/b?c#d", true, "search and hash are * when missing"},
        {"https://app.example.com/*", "http://app.example.com/", false, "scheme must match"},
        {"https://app.example.com/*", "https://app.example.com.evil.com/", false, "hostname is whole"},
        {"https://app.example.com/*", "https://evil.com/?https://app.example.com/", false, "no substring tricks"},
        {"https://app.example.com/*", "https://app.example.com:444/", false, "port is empty, not *"},
        {"https://*.example.com/*", "https://a.b.example.com/", true, "* in hostname crosses dots"},
        {"https://*.example.com/*", "https://example.com/", false, "the dot is fixed text"},
        {"*://example.com/*", "ftp://example.com/x", true, "* as the scheme"},
        {"https://example.com/*.png", "https://example.com/a/b.png", true, "suffix after *"},
        {"https://example.com/a*b*c", "https://example.com/aXbYc", true, "several wildcards in order"},
        {"https://example.com/a*b*c", "https://example.com/aXcYb", false, "wildcards keep the order"},
        {"https://example.com/foo/*", "https://example.com/foo", false, "the / before * is required"},
        {"https://example.com/foo/*?", "https://example.com/foo", true, "unless * is optional"},
    };
    check_all(std::begin(rows), std::end(rows), false);
}

TEST(UrlPatternSyntax, GroupsAndModifiers) {
    const MatchCase rows[] = {
        {"https://example.com/books/:id", "https://example.com/books/123", true, "a named segment"},
        {"https://example.com/books/:id", "https://example.com/books/1/2", false, "a segment stops at /"},
        {"https://example.com/books/:id", "https://example.com/books/", false, "a segment is not empty"},
        {"https://example.com/books/:id(\\d+)", "https://example.com/books/123", true, "regexp group"},
        {"https://example.com/books/:id(\\d+)", "https://example.com/books/abc", false, "regexp group refuses"},
        {"https://example.com/books/:id?", "https://example.com/books", true, "optional segment with its /"},
        {"https://example.com/books/:id*", "https://example.com/books/1/2/3", true, "zero or more"},
        {"https://example.com/books/:id+", "https://example.com/books", false, "one or more"},
        {"http{s}?://example.com/*", "http://example.com/x", true, "optional group in the scheme"},
        {"http{s}?://example.com/*", "https://example.com/x", true, "optional group present"},
        {"https://example.com/{foo}?bar", "https://example.com/bar", true, "optional fixed group"},
        {"https://example.com/(foo|bar)", "https://example.com/bar", true, "alternation"},
        {"https://example.com/(foo|bar)", "https://example.com/baz", false, "alternation refuses"},
        {"https://:sub.example.com/*", "https://a.example.com/x", true, "named hostname label"},
        {"https://:sub.example.com/*", "https://a.b.example.com/x", false, "a label stops at ."},
        {"https://example.com/:name\\.html", "https://example.com/page.html", true, "escaped dot"},
        {"https://example.com/search?q=:term", "https://example.com/search?q=cats", true, "named group in search"},
    };
    check_all(std::begin(rows), std::end(rows), false);
}

TEST(UrlPatternSyntax, Errors) {
    const char* rows[] = {
        "https://example.com/(",       // unbalanced regexp group
        "https://example.com/:",       // a name is missing
        "https://example.com/{",       // an unclosed group
        "https://example.com/(?x)",    // a regexp group cannot start with ?
        "https://example.com/((a))",   // nested capturing group
        "https://example.com/(ä)",     // non-ASCII in a regexp group
        "https://example.com/:a/:a",   // duplicate name
        "https://exa mple.com/*",      // forbidden host code point
        "https://example.com:99999/*", // port out of range
        "https://example.com:8a/*",    // port not a number
        "https://[::1]/*",             // an IPv6 colon not escaped starts a name
        "https://example.com/*\\",     // trailing backslash
        "https://example.com/([)",     // invalid regular expression
        "/relative/*",                 // no base URL for a relative pattern
    };
    for (const char* row : rows) {
        EXPECT_FALSE(UrlPattern::compile(row).has_value()) << row;
    }
}

TEST(UrlPatternSyntax, BaseUrl) {
    auto pattern = UrlPattern::compile("/books/*", std::string_view("https://example.com/a/b"));
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->test("https://example.com/books/1"));
    EXPECT_FALSE(pattern->test("https://other.com/books/1"));

    auto relative = UrlPattern::compile("books/*", std::string_view("https://example.com/a/b"));
    ASSERT_TRUE(relative);
    EXPECT_TRUE(relative->test("https://example.com/a/books/1")) << "resolved against the base's directory";

    EXPECT_FALSE(UrlPattern::compile("/x", std::string_view("not a url")).has_value());
    auto absolute = UrlPattern::compile("https://example.com/books/:id");
    ASSERT_TRUE(absolute);
    EXPECT_TRUE(absolute->test("/books/5", std::string_view("https://example.com"))) << "the input's base";
    EXPECT_FALSE(absolute->test("not a url")) << "an input that does not parse";
}

TEST(UrlPatternPermission, EmptyComponentRule) {
    const MatchCase rows[] = {
        {"https://app.example.com/*", "https://app.example.com/deep/link?x=1#top", true, "the shipped pattern"},
        {"https://app.example.com/*", "http://app.example.com/", false, "still https only"},
        {"https://app.example.com/", "https://app.example.com/any/path?q#h", true, "\"/\" pathname becomes *"},
        {"https://app.example.com", "https://app.example.com/any/path?q#h", true, "missing pathname becomes *"},
        {"https://app.example.com/?#", "https://app.example.com/x?q#h", true, "empty search and hash become *"},
        {"https://app.example.com/x", "https://app.example.com/x?q#h", true, "missing search and hash"},
        {"https://app.example.com/x", "https://app.example.com/y", false, "a real pathname stays"},
        {"https://app.example.com/x?only", "https://app.example.com/x?other", false, "a real search stays"},
        {"https://app.example.com:8443/*", "https://app.example.com/x", false, "the port is not widened"},
    };
    check_all(std::begin(rows), std::end(rows), true);

    auto standard = UrlPattern::compile("https://app.example.com/?#");
    ASSERT_TRUE(standard);
    EXPECT_FALSE(standard->test("https://app.example.com/x?q#h")) << "without the rule, empty stays empty";
}

TEST(UrlPatternMatching, AcceptsParsedUrls) {
    auto pattern = UrlPattern::compile("https://app.example.com/*");
    ASSERT_TRUE(pattern);
    const auto url = Url::parse("https://APP.example.com:443/x");
    ASSERT_TRUE(url);
    EXPECT_TRUE(pattern->test(*url));
}

TEST(UrlPatternMatching, PathologicalRegexpGivesUp) {
    // Catastrophic backtracking hits the time limit and counts as no match.
    auto pattern = UrlPattern::compile("https://example.com/((?:a|a)*b)");
    ASSERT_TRUE(pattern) << pattern.error().message;
    EXPECT_FALSE(pattern->test("https://example.com/" + std::string(64, 'a')));
}

TEST(UrlPatternMatching, ConcurrentTests) {
    const auto pattern = UrlPattern::compile("https://example.com/books/:id(\\d+)");
    ASSERT_TRUE(pattern);
    const UrlPattern copy = *pattern;
    std::vector<std::thread> threads;
    std::vector<int> matches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                matches[t] += copy.test("https://example.com/books/" + std::to_string(i)) ? 1 : 0;
                matches[t] += copy.test("https://example.com/books/x") ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const int count : matches) EXPECT_EQ(count, 500);
}

}  // namespace
}  // namespace tessik::web
