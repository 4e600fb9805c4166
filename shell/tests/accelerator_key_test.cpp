#include "shell/accelerator_key.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(GdkKeyName, NamesTheKeyAsGdkDoes) {
    struct Case {
        const char* key;
        const char* gdk;
    };
    const Case cases[] = {
        {"Space", "space"},
        {"Enter", "Return"},
        {"Backspace", "BackSpace"},
        {"PageUp", "Page_Up"},
        {"PageDown", "Page_Down"},
        {"Plus", "plus"},
        {"Quote", "apostrophe"},
        {"BracketLeft", "bracketleft"},
        {"Backquote", "grave"},
        {"Tab", "Tab"},
        // A letter's key symbol is the lower case one.
        {"A", "a"},
        {"Z", "z"},
        {"q", "q"},
        // Digits and function keys are named alike.
        {"7", "7"},
        {"F5", "F5"},
        {"F12", "F12"},
        // Names are matched whole and in their own case.
        {"space", "space"},
        {"pageup", "pageup"},
        {"AB", "AB"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gdk_key_name(c.key), c.gdk) << c.key;
    }
}

}  // namespace
}  // namespace tessik::shell
