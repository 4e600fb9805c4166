/*
 * Checks how a download's file name is chosen. A name from the disposition is taken unchanged,
 * even "../x y.txt"; otherwise the last segment of the address's path is percent-decoded, once, so
 * "100%25.txt" gives "100%.txt". An empty result means that neither source gave a usable name.
 */
#include "shell/sent_file_name.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(SentFileName, IsTheDispositionsElseTheAddresssLastSegment) {
    struct Case {
        const char* why;
        std::string disposition;
        std::optional<std::string> path;
        std::string name;
    };
    // An escape that is broken, or that decodes to a slash or a NUL, voids the whole name:
    // "..%2Fpasswd" gives nothing rather than "../passwd" or "passwd".
    const Case cases[] = {
        {"the disposition wins", ".profile", "/files/other.txt", ".profile"},
        {"the disposition as sent", "../x y.txt", std::nullopt, "../x y.txt"},
        {"no disposition", "", "/files/.profile", ".profile"},
        {"decoded", "", "/files/caf%C3%A9%20menu.pdf", "caf\xc3\xa9 menu.pdf"},
        {"an escaped percent", "", "/files/100%25.txt", "100%.txt"},
        {"a plus is a plus", "", "/files/a+b.txt", "a+b.txt"},
        {"no path", "", std::nullopt, ""},
        {"the root", "", "/", ""},
        {"a folder", "", "/files/", ""},
        {"no slash at all", "", "report.pdf", "report.pdf"},
        // Escapes that would make the segment something else.
        {"an escaped slash", "", "/files/..%2Fpasswd", ""},
        {"an escaped slash in lower case", "", "/files/a%2fb", ""},
        {"an escaped NUL", "", "/files/a%00.pdf", ""},
        {"a broken escape", "", "/files/a%zz.pdf", ""},
        {"an escape cut short", "", "/files/a%4", ""},
        {"a lone percent", "", "/files/100%", ""},
        // Only the last segment is read: an escape before it does not count.
        {"an earlier bad escape", "", "/a%2Fb/c.txt", "c.txt"},
    };
    for (const auto& c : cases) {
        // The view points into the case's own string, which outlives the call.
        const auto path = c.path ? std::optional<std::string_view>(*c.path) : std::nullopt;
        EXPECT_EQ(sent_file_name(c.disposition, path), c.name) << c.why;
    }
}

}  // namespace
}  // namespace tessik::shell
