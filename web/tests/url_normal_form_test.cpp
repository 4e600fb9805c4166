// Url::parse cuts text already in normal form into its components without
// running the parser's states. These tests hold that shortcut to the full
// parser: whatever it takes must parse, step by step, to the same URL whose
// href is the text itself; and text that the parser would rewrite in any way
// is left to the parser.

#include "web/url_normal_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "web/url.h"
#include "web/url_internal.h"

namespace tessik::web {
namespace {

using detail::parse_step_by_step;
using detail::NormalFormSlices;
using detail::slice_normal_form;

void expect_same_url(const Url& fast, const Url& full, std::string_view input) {
    // The comparisons below do not print the input; the trace adds it to any failure among them.
    SCOPED_TRACE(std::string(input));
    EXPECT_EQ(fast.href(), full.href());
    EXPECT_EQ(fast.scheme_view(), full.scheme_view());
    EXPECT_EQ(fast.username_view(), full.username_view());
    EXPECT_EQ(fast.password_view(), full.password_view());
    EXPECT_EQ(fast.has_host(), full.has_host());
    EXPECT_EQ(fast.hostname_view(), full.hostname_view());
    EXPECT_EQ(fast.port_number(), full.port_number());
    EXPECT_EQ(fast.has_opaque_path(), full.has_opaque_path());
    EXPECT_EQ(fast.pathname(), full.pathname());
    EXPECT_EQ(fast.pathname_view(), full.pathname_view());
    EXPECT_EQ(fast.query(), full.query());
    EXPECT_EQ(fast.fragment(), full.fragment());
}

// Whether the shortcut took input; when it did, the full parser must agree
// that input is the href, and on every component.
bool check_shortcut(std::string_view input) {
    // Declining is no failure here. The caller decides from the result whether the input should
    // have been taken.
    if (!slice_normal_form(input)) return false;
    const std::optional<Url> full = parse_step_by_step(input, nullptr);
    EXPECT_TRUE(full.has_value()) << "the shortcut took text the parser refuses: " << input;
    // The result says that the shortcut took the input, not that the checks passed. The failure is
    // already recorded above, and returning here avoids reading an empty optional.
    if (!full) return true;
    // The shortcut cuts the input without changing a byte, so it may take only text that the full
    // parser gives back unchanged.
    EXPECT_EQ(full->href(), input) << "the shortcut took text the parser rewrites";
    const std::optional<Url> fast = Url::parse(input);
    EXPECT_TRUE(fast.has_value());
    if (fast) expect_same_url(*fast, *full, input);
    return true;
}

// Turns a pair of offsets into text. A start of npos marks an absent component; it must be caught
// here, since substr throws when the start lies past the end. Absent and empty components both
// come out as an empty view, so callers that care about the difference must compare presence
// separately.
std::string_view slice_of(std::string_view href, std::size_t start, std::size_t end) {
    return start == NormalFormSlices::npos ? std::string_view() : href.substr(start, end - start);
}

// Whether the one-pass rewrite took input; when it did, the full parser
// must give the same href, with each component where the rewrite says.
bool check_rewrite(std::string_view input) {
    std::string href;
    const std::optional<NormalFormSlices> slices = detail::write_normal_form(input, href);
    if (!slices) return false;
    SCOPED_TRACE(std::string(input));
    const std::optional<Url> full = parse_step_by_step(input, nullptr);
    EXPECT_TRUE(full.has_value()) << "the rewrite took text the parser refuses";
    if (!full) return true;
    EXPECT_EQ(href, full->href());
    EXPECT_EQ(slice_of(href, 0, slices->scheme_end), full->scheme_view());
    EXPECT_EQ(full->username_view(), "");
    EXPECT_EQ(full->password_view(), "");
    EXPECT_TRUE(full->has_host());
    EXPECT_EQ(slice_of(href, slices->host_start, slices->host_end), full->hostname_view());
    EXPECT_EQ(slices->port, full->port_number());
    EXPECT_FALSE(full->has_opaque_path());
    EXPECT_EQ(slice_of(href, slices->path_start, slices->path_end), full->pathname_view());
    // Presence is compared apart from the text, since slice_of gives the same empty view for no
    // query and for an empty one. The fragment is handled the same way below.
    EXPECT_EQ(slices->query_start != NormalFormSlices::npos, full->query().has_value());
    EXPECT_EQ(slice_of(href, slices->query_start, slices->query_end), full->query_view());
    EXPECT_EQ(slices->fragment_start != NormalFormSlices::npos, full->fragment().has_value());
    EXPECT_EQ(slice_of(href, slices->fragment_start, slices->fragment_end), full->fragment_view());
    // And Url::parse, which takes this path, gives the same URL.
    const std::optional<Url> parsed = Url::parse(input);
    EXPECT_TRUE(parsed.has_value());
    if (parsed) expect_same_url(*parsed, *full, input);
    return true;
}

TEST(UrlNormalForm, TakesUrlsAlreadyInNormalForm) {
    const char* const rows[] = {
        "https://app.example.com/",
        "https://app.example.com/deep/link?x=1&y=%7E#top",
        "http://localhost:3000/v1/%7Euser?id=11&q=settings",
        "wss://cdn.assets.example.net/a//b/",
        "https://127.0.0.1/docs",
        "https://a..b./x",
        "ftp://files.example.org:2121/pub",
        "file:///home/user/docs.txt",
        "file:////share/x",
        "mailto:user@example.com",
        "mailto:",
        "javascript:alert(1)?q#f",
        "app.tessik://api.example.com:8443/v1/profile",
        "app.tessik://HoSt%41",
        "app.tessik://host?q#f",
        "https://h/?",
        "https://h/#",
        "https://h/?a?b#c#d",
    };
    // The EXPECT_TRUE is what catches a shortcut that declines one of these rows; check_shortcut
    // by itself would just return false without failing.
    for (const char* row : rows) EXPECT_TRUE(check_shortcut(row)) << row;
}

// Each of these is a step away from normal form, so that taking it as it
// stands would give a wrong URL (or accept one the parser refuses).
TEST(UrlNormalForm, LeavesEverythingElseToTheParser) {
    struct Row {
        const char* input;
        const char* why;
    };
    const Row rows[] = {
        {"HTTPS://h/", "uppercase scheme"},
        {"https://EXAMPLE.com/", "uppercase host"},
        {"https://h", "special URL without a path"},
        {"https://h?q", "special URL without a path before the query"},
        {"https:h/", "special URL without //"},
        {"https:///h/", "extra slash before the host"},
        {"https://h:443/", "default port"},
        {"https://h:/", "empty port"},
        {"https://h:080/", "port with a leading zero"},
        {"https://h:65536/", "port out of range"},
        {"https://h:8x/", "port with a letter"},
        {"https://user@h/", "credentials"},
        {"https://user:pass@h/", "credentials with a password"},
        {"https://h:1@x/", "credentials that look like a port"},
        {"https://xn--mnchen-3ya.de/", "a label IDNA must check"},
        {"https://a.XN--b/", "an uppercase ACE label"},
        {"https://münchen.de/", "non-ASCII host"},
        {"https://ex%41mple.com/", "percent-encoded host"},
        {"https://0x7f.1/", "IPv4 in another notation"},
        {"https://127.1/", "IPv4 in fewer parts"},
        {"https://127.0.0.01/", "IPv4 with a leading zero"},
        {"https://1.2.3.4./", "IPv4 with a trailing dot"},
        {"https://a.1/", "ends in a number"},
        {"https://[::1]/", "IPv6"},
        {"https://h\\p", "backslash after the host"},
        {"https://h/a\\b", "backslash in a special path"},
        {"https://h/a/../b", "double-dot segment"},
        {"https://h/a/./b", "single-dot segment"},
        {"https://h/a/%2e%2E/b", "encoded double-dot segment"},
        {"https://h/a/.%2e", "final encoded double-dot segment"},
        {"https://h/%2e/b", "encoded single-dot segment"},
        {"https://h/a b", "space in the path"},
        {"https://h/a^b", "^ in the path"},
        {"https://h/ä", "non-ASCII path"},
        {"https://h/?a b", "space in the query"},
        {"https://h/?a'b", "' in a special query"},
        {"https://h/#a`b", "` in the fragment"},
        {"https://h/#\x7F", "DEL in the fragment"},
        {" https://h/", "leading space"},
        {"https://h/ ", "trailing space"},
        {"https://h/a\tb", "tab"},
        {"https://h/a\nb", "newline"},
        {"file://localhost/x", "file host localhost"},
        {"file://server/x", "file host"},
        {"file://:80/x", "file URL with a port"},
        {"file:///C|/x", "Windows drive letter with |"},
        {"file:/x", "file URL without //"},
        {"x:/p", "path-only non-special URL"},
        {"x:/.//p", "path-only URL that needs /."},
        {"x:a ?q", "space in an opaque path before ?"},
        {"x:a\x01", "control in an opaque path"},
        {"x://", "empty opaque host"},
        {"x://:1/", "empty opaque host with a port"},
        {"x://h h/", "forbidden host code point"},
        {"x://[::1]/", "IPv6 in an opaque host"},
        {"x://h:00/", "non-special port with a leading zero"},
        {"x://h/a/../b", "dot segment in a non-special path"},
        {"x://h/?a\"b", "\" in a query"},
        {"1x:y", "scheme starting with a digit"},
        {"noscheme", "no scheme"},
        {"", "empty"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(slice_normal_form(row.input)) << row.why << ": " << row.input;
        // The parser still answers as it always did.
        const std::optional<Url> parsed = Url::parse(row.input);
        const std::optional<Url> full = parse_step_by_step(row.input, nullptr);
        // An ASSERT, because the next line reads *full after testing only parsed. Equal presence
        // makes that read valid, and where both refuse the input, as with port 65536, there is
        // nothing more to compare. A mismatch ends the whole test, so later rows do not run.
        ASSERT_EQ(parsed.has_value(), full.has_value()) << row.why;
        if (parsed) expect_same_url(*parsed, *full, row.input);
    }
}

TEST(UrlNormalForm, RewritesUrlsAFewCommonStepsFromNormalForm) {
    struct Row {
        const char* input;
        // Written out by hand, so an error shared by the rewrite and the full parser would still
        // show.
        const char* href;
    };
    const Row rows[] = {
        {"HTTPS://EXAMPLE.com/", "https://example.com/"},
        {"https://h", "https://h/"},
        {"https://h?q", "https://h/?q"},
        {"https://h#f", "https://h/#f"},
        {"https://h:443/", "https://h/"},
        {"wss://h:0443/x", "wss://h/x"},
        {"ftp://h:21", "ftp://h/"},
        {"http://h:/", "http://h/"},
        {"http://h:080/", "http://h/"},
        {"https://h:8443/", "https://h:8443/"},
        {"https://h:08443/", "https://h:8443/"},
        {"https://h/a/../b", "https://h/b"},
        {"https://h/a/./b", "https://h/a/b"},
        {"https://h/../../a", "https://h/a"},
        {"https://h/a/%2e%2E", "https://h/"},
        {"https://h/a/.%2e/", "https://h/"},
        {"https://h/a/b/..?q", "https://h/a/?q"},
        {"https://h/a/.#f", "https://h/a/#f"},
        {"https://h/...", "https://h/..."},
        {"https://h/a b/ä?x y'z#a`b c", "https://h/a%20b/%C3%A4?x%20y%27z#a%60b%20c"},
        {"https://h/a^b{c}\x7F", "https://h/a%5Eb%7Bc%7D%7F"},
        {"https://h/?a?b#c#d", "https://h/?a?b#c#d"},
        {"https://h/#\\", "https://h/#\\"},
        {"https://münchen.de/", "https://xn--mnchen-3ya.de/"},
        {"https://XN--MNCHEN-3YA.de/", "https://xn--mnchen-3ya.de/"},
        {"https://ex%41mple.com/", "https://example.com/"},
        {"https://0x7f.1/", "https://127.0.0.1/"},
        {"https://127.1:8080/", "https://127.0.0.1:8080/"},
        {"https://1.2.3.4./", "https://1.2.3.4/"},
        {"https://[0:0::1]:443/", "https://[::1]/"},
        {"app.tessik://API.example.com:8443/v1/%2e%2e/v2", "app.tessik://API.example.com:8443/v2"},
        {"x://h", "x://h"},
        {"x://h?q", "x://h?q"},
        {"x://", "x://"},
        {"x:///a/./b", "x:///a/b"},
        {"x://h/a\\b/../c", "x://h/c"},
        {"x://h/?a'b\"c", "x://h/?a'b%22c"},
        {"x://h%20x/", "x://h%20x/"},
        {"x://[::1]:1/", "x://[::1]:1/"},
        {"FILE:///home/a/../b", "file:///home/b"},
        {"file:///a b/./c?q'#f g", "file:///a%20b/c?q%27#f%20g"},
        {"file:////x/..", "file:////"},
        {"file:///", "file:///"},
        {"file:///?q", "file:///?q"},
    };
    for (const Row& row : rows) {
        // A new string for each row, so no text from the row before can affect the comparison.
        std::string href;
        EXPECT_TRUE(detail::write_normal_form(row.input, href)) << row.input;
        EXPECT_EQ(href, row.href) << row.input;
        // Runs the rewrite a second time with its own buffer, to check the component offsets and
        // Url::parse as well as the href.
        EXPECT_TRUE(check_rewrite(row.input)) << row.input;
    }
}

// What the rewrite leaves to the full parser: whatever it would get wrong
// or the parser refuses.
TEST(UrlNormalForm, RewriteLeavesTheRestToTheParser) {
    const char* const rows[] = {
        " https://h/", "https://h/ ", "https://h/a\tb", "https://h/a\nb", "https://h/a\x01",
        "https://h/\xC3", "https://h/\xFF?x",  // not UTF-8
        "https://u@h/", "https://u:p@h/", "https://h:1@x/",
        "https:h/", "https:/h/", "https:///h/", "https:\\\\h/", "https://\\h/", "https://h\\p",
        "https://h/a\\b", "x:/p", "x:p", "mailto:a@b", "file://h/x", "FILE://localhost/x", "file:/x", "file://",
        "file:///C:/x", "file:///c|", "file:///x/../C|/y", "file:///x\\y", "1x://h/",
        "noscheme", "", "https://", "https://:80/", "https://h:8x/", "https://h:65536/", "x://:1/",
        "https://a b/", "https://h%00/", "https://[::1/", "x://h h/", "https://[1:2]/",
    };
    for (const char* row : rows) {
        std::string href;
        // Only the result counts: once the rewrite declines, the contents of href are not
        // examined.
        EXPECT_FALSE(detail::write_normal_form(row, href)) << row;
        const std::optional<Url> parsed = Url::parse(row);
        const std::optional<Url> full = parse_step_by_step(row, nullptr);
        // Has to stop on a mismatch, since the next line reads *full on the strength of parsed
        // having a value.
        ASSERT_EQ(parsed.has_value(), full.has_value()) << row;
        if (parsed) expect_same_url(*parsed, *full, row);
    }
}

// Reads the inputs from a corpus file, skipping blank lines and those starting with #. A file that
// cannot be opened is recorded as a failure and gives an empty list.
std::vector<std::string> read_lines(const char* path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // Keeps the text before the first tab. Without a tab, find returns npos and substr keeps
        // the whole line.
        if (!line.empty() && line[0] != '#') lines.push_back(line.substr(0, line.find('\t')));
    }
    return lines;
}

// Tallies of one corpus run: checked counts the inputs tried and taken those for which the check
// returned true, so taken cannot exceed checked.
struct Coverage {
    std::size_t taken = 0;
    std::size_t checked = 0;
};

// Every corpus line, every prefix of it, and every one with a byte that
// matters to the parser put in at any place, through `check`, which says
// whether the shortcut took the input (and fails the test where it
// disagrees with the parser).
template <typename Check>
Coverage check_corpora(Check check) {
    Coverage coverage;
    const auto count = [&](std::string_view input) {
        coverage.taken += check(input) ? 1 : 0;
        ++coverage.checked;
    };
    for (const char* corpus : {TESSIK_BENCH_URL_CORPUS, TESSIK_DIFFERENTIAL_URL_CORPUS}) {
        for (const std::string& line : read_lines(corpus)) {
            // The bound is inclusive, so both the empty text and the whole line are tried: a line
            // of 11 bytes gives 12 inputs. The prefixes are views into the line with no terminator
            // at their end, and a cut may fall inside a multi-byte character.
            for (std::size_t length = 0; length <= line.size(); ++length) count(std::string_view(line).substr(0, length));
        }
    }
    // Only this corpus is mutated, as the number of inputs grows fast: a line of 10 bytes has 11
    // places for 21 bytes, which makes 231 inputs.
    for (const std::string& line : read_lines(TESSIK_DIFFERENTIAL_URL_CORPUS)) {
        for (std::size_t at = 0; at <= line.size(); ++at) {
            // The literal spells out 20 bytes; the length 21 takes in its terminating NUL as well,
            // so NUL is also inserted. The \x80 is a UTF-8 continuation byte, which makes the text
            // invalid when put between ASCII characters.
            for (const char byte : std::string_view("/\\.%?#:@[] \tA0x|^'\"\x80", 21)) {
                // Starts again from the original line, so each input differs from it by exactly
                // one inserted byte. At the last position the insert appends.
                std::string mutated = line;
                mutated.insert(at, 1, byte);
                count(mutated);
            }
        }
    }
    return coverage;
}

// The comparisons mean something only if each shortcut took a good share.
TEST(UrlNormalForm, AgreesWithTheParserOnTheCorpora) {
    const Coverage coverage = check_corpora([](std::string_view input) { return check_shortcut(input); });
    // The division is on integers and the comparison strict: with 1000 inputs at least 51 must be
    // taken. Empty corpora fail too, since 0 is not greater than 0.
    EXPECT_GT(coverage.taken, coverage.checked / 20) << coverage.taken << " of " << coverage.checked;
}

TEST(UrlNormalForm, RewriteAgreesWithTheParserOnTheCorpora) {
    const Coverage coverage = check_corpora([](std::string_view input) { return check_rewrite(input); });
    // A higher bar than for the shortcut: more than a tenth of the inputs instead of a twentieth.
    EXPECT_GT(coverage.taken, coverage.checked / 10) << coverage.taken << " of " << coverage.checked;
}

}  // namespace
}  // namespace tessik::web
