/*
 * Translates a key name through a fixed table, then by a rule for single capital letters, and
 * hands back whatever neither covers.
 */
#include "shell/accelerator_key.h"

#include <string_view>
#include <utility>

namespace tessik::shell {

std::string gdk_key_name(const std::string& key) {
    static constexpr std::pair<std::string_view, std::string_view> named[] = {
        {"Space", "space"},       {"Tab", "Tab"},
        {"Enter", "Return"},      {"Escape", "Escape"},
        {"Backspace", "BackSpace"}, {"Delete", "Delete"},
        {"Insert", "Insert"},     {"Home", "Home"},
        {"End", "End"},           {"PageUp", "Page_Up"},
        {"PageDown", "Page_Down"}, {"Up", "Up"},
        {"Down", "Down"},         {"Left", "Left"},
        {"Right", "Right"},       {"Plus", "plus"},
        {"Minus", "minus"},       {"Equal", "equal"},
        {"Comma", "comma"},       {"Period", "period"},
        {"Slash", "slash"},       {"Backslash", "backslash"},
        {"Semicolon", "semicolon"}, {"Quote", "apostrophe"},
        {"BracketLeft", "bracketleft"}, {"BracketRight", "bracketright"},
        {"Backquote", "grave"},
    };
    // The match is exact, including case: "PageUp" gives "Page_Up", while "pageup" matches no
    // entry and reaches the last return as it is.
    for (const auto& [name, gdk] : named) {
        if (key == name) return std::string(gdk);
    }
    // Letters, digits and function keys; a letter's key is the lower case one.
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return std::string(1, static_cast<char>(key[0] - 'A' + 'a'));
    // "F5" and "7" come back unchanged, and so does an unknown name: there is no failure result to
    // tell the caller.
    return key;
}

}  // namespace tessik::shell
