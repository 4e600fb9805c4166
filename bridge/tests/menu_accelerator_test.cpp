/*
 * Tables of shortcut texts go through parse_accelerator, and each result is compared with an exact
 * modifier mask and key name or with an exact error message. The last table passes the parsed
 * value on to shell::is_program_accelerator, so its rows also rely on the parser. A failing row
 * prints its own text, since one loop checks many rows.
 */
#include <gtest/gtest.h>

#include "bridge/menu/accelerator.h"

namespace tessik::bridge::menu {

TEST(MenuAccelerator, ReadsThePagesSpellings) {
    using A = shell::Accelerator;
    struct Case {
        const char* text;
        unsigned modifiers;
        const char* key;
    };
    // Different spellings must end in one stored form: "KeyZ" gives "Z", "Digit4" gives "4", "="
    // gives "Equal" and "Return" gives "Enter". CmdOrCtrl means Control here, while Cmd alone
    // means Super.
    const Case cases[] = {
        {"CmdOrCtrl+Shift+N", A::Control | A::Shift, "N"},
        {"commandorcontrol+q", A::Control, "Q"},
        {"Ctrl + Alt + Delete", A::Control | A::Alt, "Delete"},
        {"Super+Option+KeyZ", A::Super | A::Alt, "Z"},
        {"Cmd+Digit4", A::Super, "4"},
        {"F5", 0, "F5"},
        {"Shift+f24", A::Shift, "F24"},
        {"Control+=", A::Control, "Equal"},
        {"Ctrl+Plus", A::Control, "Plus"},
        {"Alt+Return", A::Alt, "Enter"},
        {"Meta+ArrowUp", A::Super, "Up"},
        {"ctrl+pagedown", A::Control, "PageDown"},
    };
    for (const auto& c : cases) {
        auto accelerator = parse_accelerator(c.text);
        // The fatal assertion keeps a failed parse from being dereferenced on the next line.
        ASSERT_TRUE(accelerator) << c.text << ": " << accelerator.error().message;
        EXPECT_EQ(*accelerator, (A{c.modifiers, c.key})) << c.text;
    }
}

TEST(MenuAccelerator, RefusesWhatNamesNoKeyCombination) {
    struct Case {
        const char* text;
        const char* why;
    };
    // "Ctrl++" fails because the plus sign only separates parts; the key itself is written "Plus".
    // Ctrl and Control count as one modifier, hence "given twice". F0 and F25 lie just outside the
    // function keys.
    const Case cases[] = {
        {"", "an empty part"},
        {"Ctrl+", "an empty part"},
        {"Ctrl++", "an empty part"},
        {"Ctrl+Shift", "no key"},
        {"A+Ctrl", "the key must come last"},
        {"Ctrl+A+B", "the key must come last"},
        {"Ctrl+Ctrl+A", "a modifier given twice"},
        {"Ctrl+Control+A", "a modifier given twice"},
        {"F25", "unknown key or modifier \"F25\""},
        {"F0", "unknown key or modifier \"F0\""},
        {"Ctrl+Hyper+K", "unknown key or modifier \"Hyper\""},
        {"Ctrl+é", "unknown key or modifier \"é\""},
    };
    for (const auto& c : cases) {
        auto accelerator = parse_accelerator(c.text);
        ASSERT_FALSE(accelerator) << c.text;
        EXPECT_EQ(accelerator.error().message, "invalid accelerator \"" + std::string(c.text) + "\": " + c.why);
    }
}

// The program's own shortcuts, however the page spells them, and their
// near neighbours, which stay the page's.
TEST(MenuAccelerator, TheProgramKeepsItsOwnShortcuts) {
    struct Case {
        const char* text;
        bool program;
    };
    // The whole combination has to match: Ctrl+Q belongs to the program, but one more modifier, as
    // in Ctrl+Shift+Q, leaves it to the page.
    const Case cases[] = {
        {"CmdOrCtrl+Q", true},        {"ctrl+w", true},          {"Control+KeyZ", true},
        {"Ctrl+Shift+Z", true},       {"CmdOrCtrl+X", true},     {"CmdOrCtrl+C", true},
        {"CmdOrCtrl+V", true},        {"CmdOrCtrl+A", true},     {"F11", true},
        {"CmdOrCtrl+Shift+Q", false}, {"Alt+Q", false},          {"Super+Q", false},
        {"Q", false},                 {"CmdOrCtrl+Shift+W", false}, {"Ctrl+Alt+Z", false},
        {"Shift+F11", false},         {"CmdOrCtrl+Shift+H", false},
    };
    for (const auto& c : cases) {
        auto accelerator = parse_accelerator(c.text);
        ASSERT_TRUE(accelerator) << c.text;
        EXPECT_EQ(shell::is_program_accelerator(*accelerator), c.program) << c.text;
    }
}

}  // namespace tessik::bridge::menu
