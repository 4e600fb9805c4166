#pragma once

// Fills the placeholders of an embedded script template in one pass over
// the template, so text that is put in is never searched again: an event
// name or a payload that happens to spell a placeholder stays as it is.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessik::bridge {

using Substitution = std::pair<std::string_view, std::string_view>;

std::string render_script(std::string_view source, const std::vector<Substitution>& substitutions);

// JSON text to embed in script source: bytes that are not UTF-8 are
// replaced, and U+2028 and U+2029, which older engines take for line ends
// inside string literals, are written as escapes.
std::string script_json(const nlohmann::json& value);

}  // namespace tessik::bridge
