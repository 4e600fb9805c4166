/*
 * Escapes text for markup in one pass, character by character.
 */
#include "base/markup_escape.h"

namespace tessik::base {

std::string escape_markup(std::string_view text, QuoteEscaping quotes) {
    const bool escape_quotes = quotes == QuoteEscaping::Escape;
    std::string escaped;
    // Only a lower bound, since each entity is longer than the character it replaces.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += escape_quotes ? "&quot;" : "\""; break;
            case '\'': escaped += escape_quotes ? "&#39;" : "'"; break;
            // Bytes of multi-byte UTF-8 characters land here and pass through unchanged.
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace tessik::base
