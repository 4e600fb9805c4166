/*
 * Checks the change from titles that mark the access key with an ampersand to GTK labels that mark
 * it with an underscore.
 */
#include "shell/menu_label.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(GtkLabel, MarksTheAccessKeyWithAnUnderscore) {
    struct Case {
        const char* title;
        const char* label;
    };
    // "&Save_As" shows both rules: the mark becomes "_" and the plain underscore doubles, giving
    // "_Save__As".
    const Case cases[] = {
        {"C&lose Window", "C_lose Window"},
        {"&File", "_File"},
        {"Plain", "Plain"},
        {"", ""},
        // A plain underscore stays one, not a mark.
        {"snake_case", "snake__case"},
        {"&Save_As", "_Save__As"},
        {"__", "____"},
        {"Tom && Jerry", "Tom __ Jerry"},
        {"caf\xc3\xa9 &\xc3\xa9t\xc3\xa9", "caf\xc3\xa9 _\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gtk_label(c.title), c.label) << c.title;
    }
}

}  // namespace
}  // namespace tessik::shell
