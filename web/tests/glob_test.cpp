/*
 * Drives glob_match through a table of patterns, texts and expected results, then through NUL
 * bytes, which the table's C strings cannot carry past their end.
 */
#include "web/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace tessik::web {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool match;
    // Printed only when the row fails, to name the rule that broke.
    const char* why;
};

TEST(Glob, Matching) {
    const GlobCase rows[] = {
        {"https://*", "https://example.com/a/b", true, "* crosses /"},
        {"https://*", "http://example.com/", false, "the text before * must match"},
        {"*", "", true, "* matches the empty run"},
        {"*", "anything/at/all?x#y", true, "* matches everything"},
        {"?", "a", true, "? matches one character"},
        {"?", "ab", false, "? matches exactly one"},
        {"?", "", false, "? needs a character"},
        {"a?c", "a/c", true, "? matches /"},
        {"[abc]", "b", true, "bracket expression"},
        {"[abc]", "d", false, "outside the class"},
        {"[!abc]", "d", true, "negated with !"},
        {"[^abc]", "a", false, "negated with ^"},
        {"[a-z]*", "hello", true, "range"},
        {"[a-z]*", "Hello", false, "case-sensitive"},
        {"https://example.com/*.pdf", "https://example.com/a/b.pdf", true, "suffix after *"},
        {"https://example.com/*.pdf", "https://example.com/a/b.PDF", false, "case-sensitive suffix"},
        {"https://example.com/*.pdf", "https://example.com/a.pdf?x", false, "the whole text must match"},
        {"\\*", "*", true, "escaped *"},
        {"\\*", "a", false, "escaped * is literal"},
        {"*", ".hidden", true, "a leading dot is ordinary"},
        {"a*b", "a/x/b", true, "* crosses several /"},
        {"mailto:*", "mailto:a@b.c", true, "any scheme"},
        {"", "", true, "empty matches empty"},
        {"", "a", false, "empty matches only empty"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the failing rows.
    for (const auto& row : rows) {
        EXPECT_EQ(glob_match(row.pattern, row.text), row.match) << row.why << ": " << row.pattern << " vs " << row.text;
    }
}

TEST(Glob, NulNeverMatches) {
    // The explicit length 3 keeps the bytes after the NUL. A view built from the literal alone
    // would stop at "a", which * matches, and the test would then check nothing about NUL.
    EXPECT_FALSE(glob_match("*", std::string_view("a\0b", 3))) << "a NUL would cut the text short";
    // Cut at its NUL, this pattern would be plain "a" and would match the text, so false shows
    // that the cut did not happen.
    EXPECT_FALSE(glob_match(std::string_view("a\0*", 3), "a")) << "a NUL would cut the pattern short";
}

}  // namespace
}  // namespace tessik::web
