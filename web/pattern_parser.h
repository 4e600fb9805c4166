#pragma once

// The pattern-string half of the URL Pattern standard: the tokenizer, the
// pattern-string parser and the regular-expression generator. Internal to
// the module.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace tessik::web::detail {

// https://urlpattern.spec.whatwg.org/#token
enum class TokenType { Open, Close, Regexp, Name, Char, EscapedChar, OtherModifier, Asterisk, End, InvalidChar };

struct Token {
    TokenType type = TokenType::End;
    std::size_t index = 0;   // byte offset in the input
    std::string_view value;  // a view into the input
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy { Strict, Lenient };

// https://urlpattern.spec.whatwg.org/#tokenize
// The input must be valid UTF-8. Fails only under the strict policy.
Expected<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

// https://urlpattern.spec.whatwg.org/#part
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type = PartType::FixedText;
    std::string value;
    PartModifier modifier = PartModifier::None;
    std::string name;
    std::string prefix;
    std::string suffix;
};

// https://urlpattern.spec.whatwg.org/#options
struct PatternOptions {
    char delimiter_code_point = 0;  // 0 for none
    char prefix_code_point = 0;     // 0 for none
};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = std::optional<std::string> (*)(std::string_view);

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Expected<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                                 EncodingCallback encoding_callback);

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::string generate_regular_expression(const std::vector<Part>& parts, const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);

// Decodes the code point at `index` of valid UTF-8 and its length in bytes.
char32_t decode_code_point(std::string_view input, std::size_t index, std::size_t* length);

}  // namespace tessik::web::detail
