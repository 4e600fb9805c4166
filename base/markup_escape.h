#pragma once

#include <string>
#include <string_view>

namespace tessik::base {

enum class QuoteEscaping {
    // Quotes stay: they mean nothing outside a tag.
    Keep,
    // Quotes become entities too, for text inside a quoted attribute.
    Escape,
};

// Text as HTML or XML-like markup that shows exactly that text: '&', '<'
// and '>' become entities, and the quotes when asked.
std::string escape_markup(std::string_view text, QuoteEscaping quotes);

}  // namespace tessik::base
