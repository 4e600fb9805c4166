/*
 * Covers the rules that need neither a shell nor a window: which event names are allowed, how a
 * target is parsed and matched against a listener, and how values are put into a script. They hold
 * up the event commands, as a name or payload becomes part of script text and the match decides
 * who hears an event. Most are tables, where a new case is one more line.
 */
#include <gtest/gtest.h>

#include "bridge/events/event_name.h"
#include "bridge/events/event_target.h"
#include "bridge/script_template.h"

namespace tessik::bridge {

TEST(EventName, AllowsOnlyLettersDigitsAndFourMarks) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"deep-link://new-url", true},
        {"tessik://resize", true},
        {"Name_With:All/marks-09", true},
        {"", true},                 // nothing forbidden in it
        {"with space", false},
        {"quote'breaks", false},    // would end the emit script's string
        {"back\\slash", false},
        {"dot.ted", false},
        {"new\nline", false},
        {"caf\xC3\xA9", false},     // letters outside ASCII
        {"u\xE2\x80\xA8sep", false},
    };
    for (const auto& c : cases) {
        auto status = validate_event_name(c.name);
        EXPECT_EQ(static_cast<bool>(status), c.valid) << c.name;
        // The text is checked only when the name was refused as expected; reading the error of a
        // success would hide the mismatch already reported above.
        if (!c.valid && !status) {
            EXPECT_EQ(status.error().message,
                      std::string("only alphanumeric, '-', '/', ':', '_' permitted for event names: ") + c.name);
        }
    }
}

TEST(EventTarget, ParsesEveryKindAndRefusesBadShapes) {
    struct Case {
        const char* json;
        std::optional<EventTarget> expected;
    };
    // Any and App need no label and drop one that is given, so "ignored" parses to an empty
    // string. The kinds that address something by name require a label, and it must be a string.
    const Case cases[] = {
        {R"({"kind":"Any"})", EventTarget{TargetKind::Any, ""}},
        {R"({"kind":"App","label":"ignored"})", EventTarget{TargetKind::App, ""}},
        {R"({"kind":"AnyLabel","label":"main"})", EventTarget{TargetKind::AnyLabel, "main"}},
        {R"({"kind":"Window","label":"main"})", EventTarget{TargetKind::Window, "main"}},
        {R"({"kind":"Webview","label":"main"})", EventTarget{TargetKind::Webview, "main"}},
        {R"({"kind":"WebviewWindow","label":"main"})", EventTarget{TargetKind::WebviewWindow, "main"}},
        {R"({"kind":"Window"})", std::nullopt},  // label missing
        {R"({"kind":"Window","label":3})", std::nullopt},
        {R"({"kind":"window","label":"main"})", std::nullopt},  // kinds are case-sensitive
        {R"("Any")", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto target = parse_event_target(nlohmann::json::parse(c.json));
        // Stops the test on a mismatch, so that below a parsed target always has an expected one
        // to compare with.
        ASSERT_EQ(static_cast<bool>(target), c.expected.has_value()) << c.json;
        if (target) {
            EXPECT_EQ(*target, *c.expected) << c.json;
            // Writing a target out and parsing it again must give the same target, which ties the
            // two functions to one JSON shape.
            EXPECT_EQ(parse_event_target(to_json(*target)).value(), *target) << c.json;
        }
    }
}

TEST(EventTarget, MatchesListenersByKindAndLabel) {
    const EventTarget any{TargetKind::Any, ""};
    const EventTarget app{TargetKind::App, ""};
    auto of = [](TargetKind kind, const char* label) { return EventTarget{kind, label}; };
    struct Case {
        EventTarget sent_to;
        EventTarget listener;
        bool reached;
    };
    // AnyLabel matches on the label alone. WebviewWindow pairs with Window and with Webview, in
    // either direction, but those two do not match each other. Where both sides carry a label, the
    // labels must be equal as well.
    const Case cases[] = {
        {any, of(TargetKind::Window, "main"), true},
        {of(TargetKind::Window, "main"), any, true},  // an Any listener hears everything
        {app, app, true},
        {app, of(TargetKind::Window, "main"), false},
        {of(TargetKind::Window, "main"), app, false},
        {of(TargetKind::AnyLabel, "main"), of(TargetKind::Webview, "main"), true},
        {of(TargetKind::AnyLabel, "main"), of(TargetKind::Webview, "other"), false},
        {of(TargetKind::Window, "main"), of(TargetKind::AnyLabel, "main"), true},
        {of(TargetKind::Window, "main"), of(TargetKind::Window, "main"), true},
        {of(TargetKind::Window, "main"), of(TargetKind::WebviewWindow, "main"), true},
        {of(TargetKind::Window, "main"), of(TargetKind::Webview, "main"), false},
        {of(TargetKind::Window, "main"), of(TargetKind::Window, "other"), false},
        {of(TargetKind::Webview, "main"), of(TargetKind::WebviewWindow, "main"), true},
        {of(TargetKind::Webview, "main"), of(TargetKind::Window, "main"), false},
        {of(TargetKind::WebviewWindow, "main"), of(TargetKind::Window, "main"), true},
        {of(TargetKind::WebviewWindow, "main"), of(TargetKind::Webview, "main"), true},
    };
    // Both sides are plain values that say little when printed, so a failure names its row,
    // counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(reaches(cases[i].sent_to, cases[i].listener), cases[i].reached) << "case " << i;
    }
}

// In the template $A becomes the text $B, and the template's own $B becomes [1]. Replacing one
// after the other over the whole text would turn the inserted $B into [1] as well.
TEST(ScriptTemplate, PutsValuesInOnceWithoutSearchingThemAgain) {
    // The first value spells the second placeholder; it must stay as it is.
    EXPECT_EQ(render_script("f('$A', $B, $A)", {{"$A", "$B"}, {"$B", "[1]"}}), "f('$B', [1], $B)");
    // A value whose placeholder does not occur is no error; the text comes back unchanged.
    EXPECT_EQ(render_script("no placeholders", {{"$A", "x"}}), "no placeholders");
}

TEST(ScriptTemplate, JsonForScriptsEscapesLineSeparatorsOnly) {
    // The literal is split after each separator because a hex escape takes in every hex digit that
    // follows: without the break, \xA8 and the letter b would be read as one number.
    const nlohmann::json value = {{"text", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c</script>'\"\xC3\xA9"}};
    const std::string text = script_json(value);
    // JSON allows these two characters raw inside a string, but older JavaScript engines take them
    // for line ends there, which would break the script.
    EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(text.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_NE(text.find("\\u2028"), std::string::npos);
    // An escape parses back to the character it stands for, so the page gets the same text, with
    // the tag, the quotes and the accented letter intact.
    EXPECT_EQ(nlohmann::json::parse(text), value);  // still the same value
}

}  // namespace tessik::bridge
