/*
 * Checks the HTML that builtin_page_html returns as a plain string, with no window involved. One
 * test passes ordinary values and looks for the wording of each kind of page, the link and the
 * content policy. The other passes markup as product name, host and address and expects it back
 * escaped.
 */
#include "main_window/offline/builtin_pages.h"

#include <gtest/gtest.h>

#include "base/markup_escape.h"

namespace tessik::main_window {
namespace {

TEST(BuiltinPage, NamesTheProductTheProblemAndTheHost) {
    const struct {
        BuiltinPageKind kind;
        const char* says;
        const char* does_not_say;
    } cases[] = {
        {BuiltinPageKind::Offline, "<h1>Can't reach app.tessik.com</h1>", "not secure"},
        {BuiltinPageKind::NotSecure, "<h1>The connection to app.tessik.com is not secure</h1>", "reach"},
        {BuiltinPageKind::ServerError, "<h1>app.tessik.com is having trouble</h1>", "reach"},
        {BuiltinPageKind::Crashed, "<h1>The page from app.tessik.com keeps stopping</h1>", "reach"},
    };
    for (const auto& c : cases) {
        // The & in the address must come out escaped in the link, as the exact string below
        // expects.
        const auto html = builtin_page_html(c.kind, "Tessik", "app.tessik.com", "https://app.tessik.com/a?b=1&c=2");
        SCOPED_TRACE(html);
        EXPECT_NE(html.find("<title>Tessik</title>"), std::string::npos);
        EXPECT_NE(html.find(c.says), std::string::npos);
        EXPECT_EQ(html.find(c.does_not_say), std::string::npos);
        // Try Again is a plain link: the page needs no script, and its policy
        // allows none and loads nothing.
        EXPECT_NE(html.find(R"(<a class="button" role="button" href="https://app.tessik.com/a?b=1&amp;c=2">Try Again</a>)"),
                  std::string::npos);
        EXPECT_NE(html.find(R"(content="default-src 'none'; style-src 'unsafe-inline'")"), std::string::npos);
        EXPECT_EQ(html.find("<script"), std::string::npos);
    }
}

TEST(BuiltinPage, HostProductNameAndAddressAreText) {
    // Has both kinds of quote, since the address lands inside a quoted attribute, where a bare
    // quote could end the value.
    const std::string hostile = R"(<script>alert("x")</script><img src=x onerror='y'>&)";
    for (auto kind : {BuiltinPageKind::Offline, BuiltinPageKind::NotSecure, BuiltinPageKind::ServerError,
                      BuiltinPageKind::Crashed}) {
        const auto html = builtin_page_html(kind, hostile, hostile, hostile);
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_EQ(html.find("<img"), std::string::npos);
        EXPECT_EQ(html.find("'y'"), std::string::npos);
        // Finding the escaped form proves the text was kept; the checks above would also pass if
        // it were dropped.
        EXPECT_NE(html.find(base::escape_markup(hostile, base::QuoteEscaping::Escape)), std::string::npos);
    }
}

}  // namespace
}  // namespace tessik::main_window
