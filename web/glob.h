#pragma once

#include <string_view>

namespace tessik::web {

// Matches the whole text against a glob pattern, case-sensitively: "*"
// matches any run of characters, "/" included; "?" matches one character; a
// bracket expression ("[a-z]", "[!0-9]") matches one character of a class;
// "\" escapes the character after it.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tessik::web
