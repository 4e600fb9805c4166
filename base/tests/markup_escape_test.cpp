/*
 * Checks the escaping of markup characters with both quote settings.
 */
#include "base/markup_escape.h"

#include <gtest/gtest.h>

namespace tessik::base {
namespace {

TEST(EscapeMarkup, ReplacesWhatMeansMarkupAndTheQuotesWhenAsked) {
    // The text already holds an entity, whose '&' must be escaped again so that the reader sees
    // the entity as written.
    const std::string text = R"(<a href="x" title='y'>&amp;</a> plain)";
    EXPECT_EQ(escape_markup(text, QuoteEscaping::Escape),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt; plain");
    EXPECT_EQ(escape_markup(text, QuoteEscaping::Keep), R"(&lt;a href="x" title='y'&gt;&amp;amp;&lt;/a&gt; plain)");
    EXPECT_EQ(escape_markup("", QuoteEscaping::Escape), "");
}

}  // namespace
}  // namespace tessik::base
