#include "shell/notification_markup.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(NotificationMarkup, ABodyShowsAsTheTextItHolds) {
    struct Case {
        const char* text;
        const char* markup;
    };
    const Case cases[] = {
        {"plain words", "plain words"},
        {"", ""},
        // A page's tags show as tags, never as bold text or a link.
        {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"<a href=\"https://evil.test/\">click</a>", "&lt;a href=\"https://evil.test/\"&gt;click&lt;/a&gt;"},
        {"<img src=\"/etc/passwd\"/>", "&lt;img src=\"/etc/passwd\"/&gt;"},
        // An entity the page wrote is shown as written, not decoded.
        {"&lt; &amp; &#60;", "&amp;lt; &amp;amp; &amp;#60;"},
        {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
        // Quotes mean nothing outside a tag.
        {"it's \"quoted\"", "it's \"quoted\""},
        {"line\nbreak \xc3\xa9 \xf0\x9f\x92\xa1", "line\nbreak \xc3\xa9 \xf0\x9f\x92\xa1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_notification_markup(c.text), c.markup) << c.text;
    }
}

}  // namespace
}  // namespace tessik::shell
