/*
 * Builds script text from templates and JSON values. render_script copies the template up to the
 * nearest placeholder, adds its replacement and goes on behind it; script_json prepares values
 * that are to stand inside such a script.
 */
#include "bridge/script_template.h"

namespace tessik::bridge {

std::string render_script(std::string_view source, const std::vector<Substitution>& substitutions) {
    std::string out;
    out.reserve(source.size());
    std::size_t at = 0;
    while (at < source.size()) {
        std::size_t next = std::string_view::npos;
        const Substitution* found = nullptr;
        for (const auto& substitution : substitutions) {
            std::size_t position = source.find(substitution.first, at);
            // Strictly less, so when two placeholders match at the same place the one listed first
            // wins; a missing one yields npos and is passed over. Placeholders must not be empty,
            // or the position would never advance.
            if (position < next) {
                next = position;
                found = &substitution;
            }
        }
        if (!found) break;
        out.append(source, at, next - at);
        out.append(found->second);
        at = next + found->first.size();
    }
    if (at < source.size()) out.append(source, at);
    return out;
}

std::string script_json(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Both separators are E2 80 A8/A9 in UTF-8; outside strings JSON has no
    // such bytes, so swapping them for escapes keeps the value the same.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tessik::bridge
