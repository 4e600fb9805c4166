#include "web/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessik::web {
namespace {

// One row: the input, an optional base, and the expected href (nullopt for a
// failure). Each row says what it shows.
struct HrefCase {
    const char* input;
    const char* base;
    std::optional<std::string> href;
    const char* why;
};

void check(const HrefCase& row) {
    const std::optional<Url> url = row.base ? Url::parse(row.input, std::string_view(row.base)) : Url::parse(row.input);
    if (!row.href) {
        EXPECT_FALSE(url.has_value()) << row.why << ": " << row.input << " gave " << url->href();
        return;
    }
    ASSERT_TRUE(url.has_value()) << row.why << ": " << row.input << " failed";
    EXPECT_EQ(url->href(), *row.href) << row.why << ": " << row.input;
}

const std::optional<std::string> kFailure;

TEST(UrlHosts, Domains) {
    const HrefCase rows[] = {
        {"https://EXAMPLE.com/", nullptr, "https://example.com/", "ASCII domains are lowercased"},
        {"http://ex%41mple.com/", nullptr, "http://example.com/", "domains are percent-decoded first"},
        {"http://münchen.de/", nullptr, "http://xn--mnchen-3ya.de/", "IDNA to Punycode"},
        {"http://faß.de/", nullptr, "http://xn--fa-hia.de/", "nontransitional: ß is kept"},
        {"http://example。com/", nullptr, "http://example.com/", "ideographic full stop maps to a dot"},
        {"http://xn--a.com/", nullptr, kFailure, "invalid Punycode"},
        {"http://exa mple.com/", nullptr, kFailure, "space is a forbidden host code point"},
        {"http://exa%00mple.com/", nullptr, kFailure, "decoded NUL is forbidden"},
        {"http://exa%25mple.com/", nullptr, kFailure, "decoded % is a forbidden domain code point"},
        {"http://exa^mple.com/", nullptr, kFailure, "^ is a forbidden host code point"},
        {"http://ab--c.com/", nullptr, "http://ab--c.com/", "CheckHyphens is off"},
        {"http://-abc-.com/", nullptr, "http://-abc-.com/", "leading and trailing hyphens are allowed"},
        {"http://example..com/", nullptr, "http://example..com/", "empty labels are allowed"},
        {"http://\xEF\xBF\xBD.com/", nullptr, kFailure, "U+FFFD is disallowed by UTS #46"},
        {"http://\xFF.com/", nullptr, kFailure, "invalid UTF-8 becomes U+FFFD and fails"},
        {"http:///", nullptr, kFailure, "a special URL needs a host"},
        {"http://user@/", nullptr, kFailure, "credentials without a host"},
        {"non-special://HoSt/", nullptr, "non-special://HoSt/", "opaque hosts keep their case"},
        {"non-special://h%41st/", nullptr, "non-special://h%41st/", "opaque hosts are not decoded"},
        {"non-special://münchen/", nullptr, "non-special://m%C3%BCnchen/", "opaque hosts percent-encode non-ASCII"},
        {"non-special://ho st/", nullptr, kFailure, "forbidden host code point in an opaque host"},
        {"non-special:///x", nullptr, "non-special:///x", "an empty opaque host"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlHosts, Ipv4) {
    const HrefCase rows[] = {
        {"http://127.0.0.1/", nullptr, "http://127.0.0.1/", "dotted decimal"},
        {"http://0x7f.1/", nullptr, "http://127.0.0.1/", "hex part, last part fills the rest"},
        {"http://0177.0.0.1/", nullptr, "http://127.0.0.1/", "octal part"},
        {"http://2130706433/", nullptr, "http://127.0.0.1/", "a single 32-bit number"},
        {"http://127.1/", nullptr, "http://127.0.0.1/", "two parts"},
        {"http://4294967295/", nullptr, "http://255.255.255.255/", "largest address"},
        {"http://4294967296/", nullptr, kFailure, "too large"},
        {"http://1.2.3.256/", nullptr, kFailure, "last part too large for one byte"},
        {"http://256.1.1.1/", nullptr, kFailure, "non-last part above 255"},
        {"http://1.2.3.4.5/", nullptr, kFailure, "five parts ending in a number"},
        {"http://1.2.3.4./", nullptr, "http://1.2.3.4/", "a trailing dot is dropped"},
        {"http://0x/", nullptr, "http://0.0.0.0/", "0x alone is zero"},
        {"http://09/", nullptr, kFailure, "9 is not an octal digit"},
        {"http://foo.09/", nullptr, kFailure, "ends in a number, so must be IPv4"},
        {"http://foo.0x4/", nullptr, kFailure, "ends in a hex number"},
        {"http://1.foo/", nullptr, "http://1.foo/", "does not end in a number: a domain"},
        {"http://%30%78%37%66.1/", nullptr, "http://127.0.0.1/", "decoded before the IPv4 parser"},
        {"http://999999999999999999999/", nullptr, kFailure, "huge numbers do not wrap around"},
        {"non-special://127.1/", nullptr, "non-special://127.1/", "opaque hosts are not IPv4"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlHosts, Ipv6) {
    const HrefCase rows[] = {
        {"http://[::1]/", nullptr, "http://[::1]/", "loopback"},
        {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/", "longest zero run is compressed"},
        {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/", "the longer run wins"},
        {"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/", "the first of equal runs wins"},
        {"http://[1:0:2:3:4:5:6:7]/", nullptr, "http://[1:0:2:3:4:5:6:7]/", "a single zero is not compressed"},
        {"http://[ABCD::EF]/", nullptr, "http://[abcd::ef]/", "lowercase hex"},
        {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/", "embedded IPv4"},
        {"http://[::1.2.3]/", nullptr, kFailure, "embedded IPv4 needs four parts"},
        {"http://[::01.2.3.4]/", nullptr, kFailure, "no leading zeros in embedded IPv4"},
        {"http://[1::2::3]/", nullptr, kFailure, "two compressions"},
        {"http://[:1]/", nullptr, kFailure, "a lone leading colon"},
        {"http://[1:]/", nullptr, kFailure, "a trailing colon"},
        {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, kFailure, "nine pieces"},
        {"http://[1:2:3:4:5:6:7]/", nullptr, kFailure, "seven pieces without compression"},
        {"http://[::1/", nullptr, kFailure, "unclosed bracket"},
        {"http://[::1]:8080/", nullptr, "http://[::1]:8080/", "a port after the brackets"},
        {"non-special://[::1]/", nullptr, "non-special://[::1]/", "IPv6 in an opaque-host URL"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlPercentEncoding, Sets) {
    const HrefCase rows[] = {
        {"http://h/a b\"c<d>e`f{g}h^i", nullptr, "http://h/a%20b%22c%3Cd%3Ee%60f%7Bg%7Dh%5Ei", "path set"},
        {"http://h/|[]", nullptr, "http://h/|[]", "path keeps | [ ]"},
        {"http://h/?a b\"#", nullptr, "http://h/?a%20b%22#", "query set"},
        {"http://h/?'", nullptr, "http://h/?%27", "special-query set encodes '"},
        {"non-special://h/?'", nullptr, "non-special://h/?'", "query set keeps '"},
        {"http://h/#a b\"<>`", nullptr, "http://h/#a%20b%22%3C%3E%60", "fragment set"},
        {"http://h/#a#b", nullptr, "http://h/#a#b", "# in a fragment stays"},
        {"http://a b:c;d@h/", nullptr, "http://a%20b:c%3Bd@h/", "userinfo set"},
        {"http://a@b@h/", nullptr, "http://a%40b@h/", "an earlier @ is encoded"},
        {"http://h/ä?ü#ß", nullptr, "http://h/%C3%A4?%C3%BC#%C3%9F", "UTF-8 bytes are encoded"},
        {"http://h/%zz%4", nullptr, "http://h/%zz%4", "malformed escapes are kept"},
        {"http://h/\x01\x1Fx", nullptr, "http://h/%01%1Fx", "C0 controls"},
        {"non-special:a\x01 b", nullptr, "non-special:a%01 b", "opaque path: C0 control set"},
        {"http://h/\xFF", nullptr, "http://h/%EF%BF%BD", "invalid UTF-8 becomes U+FFFD"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlPaths, Normalisation) {
    const HrefCase rows[] = {
        {"http://h/a/./b/../c", nullptr, "http://h/a/c", "dot segments"},
        {"http://h/a/%2e/b/%2E%2e/c", nullptr, "http://h/a/c", "encoded dot segments"},
        {"http://h/a/..", nullptr, "http://h/", "final .. keeps the slash"},
        {"http://h/a/.", nullptr, "http://h/a/", "final . keeps the slash"},
        {"http://h/../../a", nullptr, "http://h/a", ".. above the root"},
        {"http://h/a/.a/..", nullptr, "http://h/a/", ".a is an ordinary segment"},
        {"http://h//a//b", nullptr, "http://h//a//b", "empty segments are kept"},
        {"http://h\\a\\b", nullptr, "http://h/a/b", "backslash is a separator in special URLs"},
        {"non-special://h/a\\b", nullptr, "non-special://h/a\\b", "but not in others"},
        {"non-special://h\\a", nullptr, kFailure, "so it stays in an opaque host, where it is forbidden"},
        {"non-special:/..//p", nullptr, "non-special:/.//p", "\"/.\" keeps a leading empty segment apart"},
        {"non-special:opaque  ?hi", nullptr, "non-special:opaque %20?hi", "space before ? in an opaque path"},
        {"non-special:opaque  #hi", nullptr, "non-special:opaque %20#hi", "space before # in an opaque path"},
        {"non-special:a b  ", nullptr, "non-special:a b", "trailing spaces are trimmed from the input"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlRelative, Resolution) {
    const char* base = "https://base.com/a/b?q#f";
    const HrefCase rows[] = {
        {"//other.com/x", base, "https://other.com/x", "scheme-relative"},
        {"/x", base, "https://base.com/x", "path-absolute"},
        {"x", base, "https://base.com/a/x", "path-relative"},
        {"../x", base, "https://base.com/x", "parent directory"},
        {"?n", base, "https://base.com/a/b?n", "query only"},
        {"#n", base, "https://base.com/a/b?q#n", "fragment only"},
        {"", base, "https://base.com/a/b?q", "empty input drops the fragment"},
        {"\\\\other.com\\x", base, "https://other.com/x", "backslashes in special URLs"},
        {"https:x", base, "https://base.com/a/x", "same special scheme, no slashes: relative"},
        {"http:x", base, "http://x/", "another special scheme: authority"},
        {"x", "non-special:opaque", kFailure, "an opaque-path base takes only fragments"},
        {"#f", "non-special:opaque", "non-special:opaque#f", "a fragment on an opaque-path base"},
        {"x", "non-special://h/a/b", "non-special://h/a/x", "non-special hierarchical base"},
        {"x", nullptr, kFailure, "relative without a base"},
        {"x", "not a url", kFailure, "a base that fails"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlFile, Urls) {
    const HrefCase rows[] = {
        {"file:///etc/passwd", nullptr, "file:///etc/passwd", "an absolute path"},
        {"file://localhost/x", nullptr, "file:///x", "localhost is the empty host"},
        {"file://host/share", nullptr, "file://host/share", "a UNC-like host"},
        {"file:///C|/x", nullptr, "file:///C:/x", "drive letter normalised"},
        {"file:C:/x", nullptr, "file:///C:/x", "drive letter without slashes"},
        {"file://C:/x", nullptr, "file:///C:/x", "drive letter in the host position"},
        {"file:///C:/../..", nullptr, "file:///C:/", "\"..\" never removes the drive"},
        {"file:..", nullptr, "file:///", ".. from nothing"},
        {"file:", nullptr, "file:///", "bare scheme"},
        {"file:\\\\server\\share", nullptr, "file://server/share", "backslashes"},
        {"x", "file:///C:/a/b", "file:///C:/a/x", "relative to a drive path"},
        {"/x", "file:///C:/a/b", "file:///C:/x", "the drive of the base is kept"},
        {"C|/x", "file:///C:/a/b", "file:///C:/x", "a new drive letter replaces the path"},
        {"//host/x", "file:///C:/a/b", "file://host/x", "a new host"},
        {"?q", "file:///a/b", "file:///a/b?q", "query on a file base"},
        {"file://[::1]/x", nullptr, "file://[::1]/x", "an IPv6 file host"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlComponents, Getters) {
    const auto url = Url::parse("HTTPS://us%65r:p%40ss@EXAMPLE.com:8443/p/a/t/h?query=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "https://us%65r:p%40ss@example.com:8443/p/a/t/h?query=1#frag");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->protocol(), "https:");
    EXPECT_EQ(url->username(), "us%65r");
    EXPECT_EQ(url->password(), "p%40ss");
    EXPECT_EQ(url->host(), "example.com:8443");
    EXPECT_EQ(url->hostname(), "example.com");
    EXPECT_EQ(url->port(), "8443");
    EXPECT_EQ(url->pathname(), "/p/a/t/h");
    EXPECT_EQ(url->search(), "?query=1");
    EXPECT_EQ(url->hash(), "#frag");
    EXPECT_TRUE(url->has_host());

    const auto empty = Url::parse("http://h/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->href(), "http://h/?#") << "empty query and fragment are kept in href";
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");

    const auto opaque = Url::parse("mailto:someone@example.com");
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->has_host());
    EXPECT_TRUE(opaque->has_opaque_path());
    EXPECT_EQ(opaque->pathname(), "someone@example.com");
}

TEST(UrlComponents, Ports) {
    const HrefCase rows[] = {
        {"http://h:80/", nullptr, "http://h/", "default port dropped"},
        {"https://h:443/", nullptr, "https://h/", "default port dropped"},
        {"ws://h:80/", nullptr, "ws://h/", "ws default"},
        {"wss://h:443/", nullptr, "wss://h/", "wss default"},
        {"ftp://h:21/", nullptr, "ftp://h/", "ftp default"},
        {"http://h:0080/", nullptr, "http://h/", "leading zeros"},
        {"http://h:443/", nullptr, "http://h:443/", "another scheme's default is kept"},
        {"non-special://h:80/", nullptr, "non-special://h:80/", "no default for non-special"},
        {"http://h:65535/", nullptr, "http://h:65535/", "largest port"},
        {"http://h:65536/", nullptr, kFailure, "too large"},
        {"http://h:8x/", nullptr, kFailure, "not a number"},
        {"http://h:/", nullptr, "http://h/", "an empty port"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlOrigins, TuplesAndOpaque) {
    struct Row {
        const char* input;
        const char* serialised;
    };
    const Row rows[] = {
        {"https://example.com/a", "https://example.com"},
        {"https://example.com:8443/", "https://example.com:8443"},
        {"http://[::1]:81/", "http://[::1]:81"},
        {"ws://h/", "ws://h"},
        {"ftp://h/", "ftp://h"},
        {"file:///x", "null"},
        {"data:text/plain,x", "null"},
        {"non-special://h/", "null"},
        {"blob:https://example.com/uuid", "https://example.com"},
        {"blob:file:///x", "null"},
        {"blob:foo", "null"},
    };
    for (const auto& row : rows) {
        const auto url = Url::parse(row.input);
        ASSERT_TRUE(url) << row.input;
        EXPECT_EQ(url->origin().serialize(), row.serialised) << row.input;
    }

    const auto origin = [](const char* text) { return Url::parse(text)->origin(); };
    EXPECT_TRUE(origin("https://a.com/x").same_origin(origin("https://A.com:443/y?z")));
    EXPECT_FALSE(origin("https://a.com/").same_origin(origin("http://a.com/")));
    EXPECT_FALSE(origin("https://a.com/").same_origin(origin("https://a.com:8443/")));
    EXPECT_FALSE(origin("https://a.com/").same_origin(origin("https://b.a.com/")));
    EXPECT_FALSE(origin("file:///x").same_origin(origin("file:///x"))) << "opaque origins are never same-origin";
}

TEST(UrlInput, Whitespace) {
    const HrefCase rows[] = {
        {"  http://h/  ", nullptr, "http://h/", "leading and trailing spaces trimmed"},
        {"\t\nhttp://h\t/\r", nullptr, "http://h/", "tabs and newlines removed anywhere"},
        {"\x01http://h/\x1F", nullptr, "http://h/", "C0 controls trimmed at the ends"},
        {"", nullptr, kFailure, "empty input"},
        {"1http://h/", nullptr, kFailure, "a scheme starts with a letter"},
    };
    for (const auto& row : rows) check(row);
}

TEST(UrlInput, NulInsideAPath) {
    const auto url = Url::parse(std::string_view("http://h/\0x", 11));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "http://h/%00x");
}

TEST(UrlInput, NeverCrashesOnOddInput) {
    const std::string inputs[] = {std::string(100000, '/'), "http://" + std::string(5000, 'a') + ".com/",
                                  "http://[" + std::string(1000, ':') + "]/", std::string("\xF0\x9F", 2),
                                  "http://xn--" + std::string(300, 'z') + "/", "a:" + std::string(1000, '%')};
    for (const auto& input : inputs) {
        (void)Url::parse(input);
        (void)Url::parse(input, std::string_view("http://h/"));
    }
    SUCCEED();
}

}  // namespace
}  // namespace tessik::web
