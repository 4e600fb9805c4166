/*
 * Turns the text of a key combination into the modifier bits and the key name of a
 * shell::Accelerator. The text is cut at each "+", and each part is tried first as a modifier and
 * then as a key, against tables that hold lower-case spellings. The first part that fits neither,
 * or that breaks the order of modifiers before key, ends the parse with an error that quotes the
 * whole text. Nothing is kept between calls.
 */
#include "bridge/menu/accelerator.h"

#include <optional>
#include <string>
#include <utility>

namespace tessik::bridge::menu {

namespace {

using Modifier = shell::Accelerator::Modifier;

// Changes only ASCII letters, whatever the locale; bytes of a multi-byte UTF-8 character pass
// through as they are.
std::string lower(std::string_view text) {
    std::string result(text);
    for (auto& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// The name must already be lower case, as the comparison is exact: "Ctrl" would not be found.
std::optional<unsigned> modifier_named(const std::string& name) {
    static constexpr std::pair<std::string_view, unsigned> modifiers[] = {
        {"cmdorctrl", Modifier::Control}, {"commandorcontrol", Modifier::Control},
        {"cmdorcontrol", Modifier::Control}, {"commandorctrl", Modifier::Control},
        {"ctrl", Modifier::Control},      {"control", Modifier::Control},
        {"shift", Modifier::Shift},       {"alt", Modifier::Alt},
        {"option", Modifier::Alt},        {"cmd", Modifier::Super},
        {"command", Modifier::Super},     {"super", Modifier::Super},
        {"meta", Modifier::Super},
    };
    for (const auto& [text, modifier] : modifiers) {
        if (name == text) return modifier;
    }
    return std::nullopt;
}

// The key's portable name, from the name or one of its aliases.
std::optional<std::string> key_named(std::string_view text) {
    const std::string name = lower(text);
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return std::string(1, static_cast<char>(name[0] - 'a' + 'A'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name;
    // "KeyA" is "keya" by now; the recursion gets "a" and takes the single-letter branch above,
    // giving "A".
    if (name.size() == 4 && name.starts_with("key") && name[3] >= 'a' && name[3] <= 'z') return key_named(name.substr(3));
    if (name.size() == 6 && name.starts_with("digit") && name[5] >= '0' && name[5] <= '9') return name.substr(5);
    // A lone "f" has already returned as a letter. No name in the table below starts with "f" and
    // has two or three characters, so returning early loses none.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        // "f12" counts up 1, then 12, and gives "F12". "f25" fails the range and "f05" the test
        // for a leading zero.
        if (number >= 1 && number <= 24 && name[1] != '0') return "F" + std::to_string(number);
        return std::nullopt;
    }
    // "+" has no row here because the parser splits at it; a page has to write "Plus".
    static constexpr std::pair<std::string_view, std::string_view> named[] = {
        {"space", "Space"},         {"tab", "Tab"},
        {"enter", "Enter"},         {"return", "Enter"},
        {"escape", "Escape"},       {"esc", "Escape"},
        {"backspace", "Backspace"}, {"delete", "Delete"},
        {"insert", "Insert"},       {"home", "Home"},
        {"end", "End"},             {"pageup", "PageUp"},
        {"pagedown", "PageDown"},   {"up", "Up"},
        {"arrowup", "Up"},          {"down", "Down"},
        {"arrowdown", "Down"},      {"left", "Left"},
        {"arrowleft", "Left"},      {"right", "Right"},
        {"arrowright", "Right"},    {"plus", "Plus"},
        {"minus", "Minus"},         {"-", "Minus"},
        {"equal", "Equal"},         {"=", "Equal"},
        {"comma", "Comma"},         {",", "Comma"},
        {"period", "Period"},       {".", "Period"},
        {"slash", "Slash"},         {"/", "Slash"},
        {"backslash", "Backslash"}, {"\\", "Backslash"},
        {"semicolon", "Semicolon"}, {";", "Semicolon"},
        {"quote", "Quote"},         {"'", "Quote"},
        {"bracketleft", "BracketLeft"},   {"[", "BracketLeft"},
        {"bracketright", "BracketRight"}, {"]", "BracketRight"},
        {"backquote", "Backquote"}, {"`", "Backquote"},
    };
    for (const auto& [alias, key] : named) {
        if (name == alias) return std::string(key);
    }
    return std::nullopt;
}

}  // namespace

Expected<shell::Accelerator> parse_accelerator(std::string_view text) {
    auto invalid = [&](const std::string& why) {
        return fail("invalid accelerator \"" + std::string(text) + "\": " + why);
    };
    shell::Accelerator accelerator;
    std::optional<std::string> key;
    std::string_view rest = text;
    for (;;) {
        // For "Ctrl+N" the first round finds 4 and takes "Ctrl"; the second finds npos, so substr
        // takes all of "N" and the loop ends below.
        const auto plus = rest.find('+');
        std::string_view part = rest.substr(0, plus);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // Catches an empty text, "Ctrl+" and "Ctrl++N" alike.
        if (part.empty()) return invalid("an empty part");
        // Tested before the lookup, so a second key and a late modifier, as in "N+Ctrl", get the
        // same answer.
        if (key) return invalid("the key must come last");
        if (auto modifier = modifier_named(lower(part))) {
            // Compares bits, not spellings: "Ctrl+CmdOrCtrl+N" is refused, since both names mean
            // Control.
            if (accelerator.modifiers & *modifier) return invalid("a modifier given twice");
            accelerator.modifiers |= *modifier;
        } else if (auto named = key_named(part)) {
            key = std::move(*named);
        } else {
            return invalid("unknown key or modifier \"" + std::string(part) + "\"");
        }
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    // Reached with modifiers alone, such as "Ctrl+Shift".
    if (!key) return invalid("no key");
    accelerator.key = std::move(*key);
    return accelerator;
}

}  // namespace tessik::bridge::menu
