#include "web/pattern_parser.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tessik::web::detail {

char32_t decode_code_point(std::string_view input, std::size_t index, std::size_t* length) {
    const auto b0 = static_cast<unsigned char>(input[index]);
    std::size_t n = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 4;
    n = std::min(n, input.size() - index);
    char32_t cp = n == 1 ? b0 : b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(input[index + i]) & 0x3F);
    *length = n;
    return cp;
}

namespace {

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first) {
    if (code_point == '$' || code_point == '_') return true;
    if (first) return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_START);
    return code_point == 0x200C || code_point == 0x200D ||
           u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_CONTINUE);
}

// https://urlpattern.spec.whatwg.org/#tokenizer
// Positions are byte offsets into valid UTF-8 rather than code point indexes.
class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : m_input(input), m_policy(policy) {}

    // https://urlpattern.spec.whatwg.org/#tokenize
    Expected<std::vector<Token>> run() {
        // 3. While tokenizer's index is less than input's code point length:
        while (m_index < m_input.size()) {
            // 1. Run seek and get the next code point given tokenizer and tokenizer's index.
            seek_and_get_next_code_point(m_index);
            if (m_code_point == '*') {
                add_token_with_default_position_and_length(TokenType::Asterisk);
                continue;
            }
            if (m_code_point == '+' || m_code_point == '?') {
                add_token_with_default_position_and_length(TokenType::OtherModifier);
                continue;
            }
            if (m_code_point == '\\') {
                // 1. A backslash at the end of the input is an error.
                if (m_next_index >= m_input.size()) {
                    if (!process_tokenizing_error(m_next_index, m_index)) return fail("Trailing backslash");
                    continue;
                }
                // 2-4. The escaped code point is the token's value.
                const std::size_t escaped_index = m_next_index;
                get_next_code_point();
                add_token_with_default_length(TokenType::EscapedChar, m_next_index, escaped_index);
                continue;
            }
            if (m_code_point == '{') {
                add_token_with_default_position_and_length(TokenType::Open);
                continue;
            }
            if (m_code_point == '}') {
                add_token_with_default_position_and_length(TokenType::Close);
                continue;
            }
            if (m_code_point == ':') {
                // 1-3. Read the longest run of name code points after ":".
                std::size_t name_position = m_next_index;
                const std::size_t name_start = name_position;
                while (name_position < m_input.size()) {
                    seek_and_get_next_code_point(name_position);
                    if (!is_valid_name_code_point(m_code_point, name_position == name_start)) break;
                    name_position = m_next_index;
                }
                // 4. An empty name is an error.
                if (name_position <= name_start) {
                    if (!process_tokenizing_error(name_start, m_index)) return fail("Missing parameter name");
                    continue;
                }
                // 5. Add a name token.
                add_token_with_default_length(TokenType::Name, name_position, name_start);
                continue;
            }
            if (m_code_point == '(') {
                if (!tokenize_regexp()) return fail("Invalid regular expression group");
                continue;
            }
            // 9. Run add a token with default position and length given tokenizer and "char".
            add_token_with_default_position_and_length(TokenType::Char);
        }
        // 4. Run add a token with default length given tokenizer, "end", index and index.
        add_token_with_default_length(TokenType::End, m_index, m_index);
        return std::move(m_tokens);
    }

private:
    // The "(" branch of the tokenize algorithm. False on a strict error.
    bool tokenize_regexp() {
        // 1-4. Let depth be 1; regexp start is just after "(".
        int depth = 1;
        std::size_t regexp_position = m_next_index;
        const std::size_t regexp_start = regexp_position;
        bool error = false;
        // 5. While regexp position is less than input's code point length:
        while (regexp_position < m_input.size()) {
            // 1. Run seek and get the next code point given tokenizer and regexp position.
            seek_and_get_next_code_point(regexp_position);
            // 2. A non-ASCII code point is an error.
            if (m_code_point > 0x7F) {
                error = true;
                break;
            }
            // 3. A "?" right after "(" is an error.
            if (regexp_position == regexp_start && m_code_point == '?') {
                error = true;
                break;
            }
            // 4. A backslash escapes the next ASCII code point.
            if (m_code_point == '\\') {
                if (m_next_index >= m_input.size()) {
                    error = true;
                    break;
                }
                get_next_code_point();
                if (m_code_point > 0x7F) {
                    error = true;
                    break;
                }
                regexp_position = m_next_index;
                continue;
            }
            if (m_code_point == ')') {
                // 5. A ")" closes a level; the last one ends the group.
                --depth;
                if (depth == 0) {
                    regexp_position = m_next_index;
                    break;
                }
            } else if (m_code_point == '(') {
                // 6. A nested "(" must start a non-capturing construct "(?".
                ++depth;
                if (m_next_index >= m_input.size()) {
                    error = true;
                    break;
                }
                const std::size_t temporary_position = m_next_index;
                get_next_code_point();
                if (m_code_point != '?') {
                    error = true;
                    break;
                }
                m_next_index = temporary_position;
            }
            // 7. Set regexp position to tokenizer's next index.
            regexp_position = m_next_index;
        }
        // 6-7. Unbalanced parentheses are an error.
        if (!error && depth != 0) error = true;
        // 8-9. So is an empty group.
        if (!error && regexp_position - regexp_start - 1 == 0) error = true;
        if (error) return process_tokenizing_error(regexp_start, m_index);
        // 10. Add a regexp token without the closing parenthesis.
        add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_position - regexp_start - 1);
        return true;
    }

    // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
    void get_next_code_point() {
        std::size_t length = 0;
        m_code_point = decode_code_point(m_input, m_next_index, &length);
        m_next_index += length;
    }
    // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
    void seek_and_get_next_code_point(std::size_t index) {
        m_next_index = index;
        get_next_code_point();
    }
    // https://urlpattern.spec.whatwg.org/#add-a-token
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length) {
        m_tokens.push_back(Token{type, m_index, m_input.substr(value_position, value_length)});
        m_index = next_position;
    }
    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
    void add_token_with_default_length(TokenType type, std::size_t next_position, std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
    void add_token_with_default_position_and_length(TokenType type) {
        add_token_with_default_length(type, m_next_index, m_index);
    }
    // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
    // False when the policy is strict (the caller then fails).
    bool process_tokenizing_error(std::size_t next_position, std::size_t value_position) {
        if (m_policy == TokenizePolicy::Strict) return false;
        add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
        return true;
    }

    std::string_view m_input;
    TokenizePolicy m_policy;
    std::vector<Token> m_tokens;
    std::size_t m_index = 0;
    std::size_t m_next_index = 0;
    char32_t m_code_point = 0;
};

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
    std::string result;
    for (const char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_segment_wildcard_regexp(const PatternOptions& options) {
    // NOTE: with no delimiter the standard's "[^]+?" matches any code point
    // in JavaScript; ICU reads "[^]" differently, so it is spelt "[\s\S]+?".
    if (options.delimiter_code_point == 0) return "[\\s\\S]+?";
    return "[^" + escape_regexp_string(std::string_view(&options.delimiter_code_point, 1)) + "]+?";
}

constexpr std::string_view kFullWildcardRegexpValue = ".*";

std::string_view modifier_string(PartModifier modifier) {
    switch (modifier) {
    case PartModifier::ZeroOrMore: return "*";
    case PartModifier::Optional: return "?";
    case PartModifier::OneOrMore: return "+";
    case PartModifier::None: return "";
    }
    return "";
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
public:
    PatternParser(std::vector<Token> tokens, const PatternOptions& options, EncodingCallback callback)
        : m_tokens(std::move(tokens)),
          m_options(options),
          m_encoding_callback(callback),
          m_segment_wildcard_regexp(generate_segment_wildcard_regexp(options)) {}

    // https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
    Expected<std::vector<Part>> run() {
        // 4. While parser's index is less than parser's token list size:
        while (m_index < m_tokens.size()) {
            // 1-3. A char, a name, and a regexp or wildcard.
            const Token* char_token = try_consume(TokenType::Char);
            const Token* name_token = try_consume(TokenType::Name);
            const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
            // 4. A name or a regexp/wildcard, with an optional char as prefix:
            if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
                // 1. Let prefix be the char token's value, if any.
                std::string prefix = char_token != nullptr ? std::string(char_token->value) : std::string();
                // 2. A prefix that is not the options' prefix code point is fixed text.
                if (!prefix.empty() && !(prefix.size() == 1 && prefix[0] == m_options.prefix_code_point)) {
                    m_pending_fixed_value += prefix;
                    prefix.clear();
                }
                // 3. Run maybe add a part from the pending fixed value.
                if (!maybe_add_part_from_pending_fixed_value()) return fail(m_error);
                // 4. Let modifier token be the result of running try to consume a modifier token.
                const Token* modifier_token = try_consume_modifier();
                // 5. Run add a part.
                if (!add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token)) return fail(m_error);
                continue;
            }
            // 5-7. Otherwise a char or an escaped char is fixed text.
            const Token* fixed_token = char_token;
            if (fixed_token == nullptr) fixed_token = try_consume(TokenType::EscapedChar);
            if (fixed_token != nullptr) {
                m_pending_fixed_value += fixed_token->value;
                continue;
            }
            // 8-9. A group "{prefix :name(regexp) suffix}modifier".
            if (try_consume(TokenType::Open) != nullptr) {
                const std::string prefix = consume_text();
                name_token = try_consume(TokenType::Name);
                regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
                const std::string suffix = consume_text();
                if (try_consume(TokenType::Close) == nullptr) return fail("Expected \"}\"");
                const Token* modifier_token = try_consume_modifier();
                if (!add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token)) {
                    return fail(m_error);
                }
                continue;
            }
            // 10. Run maybe add a part from the pending fixed value.
            if (!maybe_add_part_from_pending_fixed_value()) return fail(m_error);
            // 11. Run consume a required token given parser and "end".
            if (try_consume(TokenType::End) == nullptr) return fail("Unexpected token in pattern");
        }
        // 5. Return parser's part list.
        return std::move(m_parts);
    }

private:
    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
    const Token* try_consume(TokenType type) {
        if (m_index >= m_tokens.size() || m_tokens[m_index].type != type) return nullptr;
        return &m_tokens[m_index++];
    }
    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
    const Token* try_consume_modifier() {
        const Token* token = try_consume(TokenType::OtherModifier);
        return token != nullptr ? token : try_consume(TokenType::Asterisk);
    }
    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
    const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
        const Token* token = try_consume(TokenType::Regexp);
        if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
        return token;
    }
    // https://urlpattern.spec.whatwg.org/#consume-text
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_consume(TokenType::Char);
            if (token == nullptr) token = try_consume(TokenType::EscapedChar);
            if (token == nullptr) break;
            result += token->value;
        }
        return result;
    }

    bool encode(std::string_view value, std::string& out) {
        std::optional<std::string> encoded = m_encoding_callback(value);
        if (!encoded) {
            m_error = "Invalid component text \"" + std::string(value) + "\"";
            return false;
        }
        out = std::move(*encoded);
        return true;
    }

    // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
    bool maybe_add_part_from_pending_fixed_value() {
        // 1. If parser's pending fixed value is the empty string, then return.
        if (m_pending_fixed_value.empty()) return true;
        // 2. Let encoded value be the result of running the encoding callback.
        Part part;
        if (!encode(m_pending_fixed_value, part.value)) return false;
        // 3. Set parser's pending fixed value to the empty string.
        m_pending_fixed_value.clear();
        // 4-5. Append a fixed-text part with no modifier.
        m_parts.push_back(std::move(part));
        return true;
    }

    // https://urlpattern.spec.whatwg.org/#add-a-part
    bool add_part(const std::string& prefix, const Token* name_token, const Token* regexp_or_wildcard_token,
                  const std::string& suffix, const Token* modifier_token) {
        // 1-2. Let modifier follow the modifier token.
        PartModifier modifier = PartModifier::None;
        if (modifier_token != nullptr) {
            if (modifier_token->value == "?") modifier = PartModifier::Optional;
            else if (modifier_token->value == "*") modifier = PartModifier::ZeroOrMore;
            else if (modifier_token->value == "+") modifier = PartModifier::OneOrMore;
        }
        // 3. Plain text with no modifier joins the pending fixed value.
        if (name_token == nullptr && regexp_or_wildcard_token == nullptr && modifier == PartModifier::None) {
            m_pending_fixed_value += prefix;
            return true;
        }
        // 4. Run maybe add a part from the pending fixed value.
        if (!maybe_add_part_from_pending_fixed_value()) return false;
        // 5. Without a name or regexp, the prefix is fixed text with a modifier.
        if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
            if (prefix.empty()) return true;
            Part part;
            if (!encode(prefix, part.value)) return false;
            part.modifier = modifier;
            m_parts.push_back(std::move(part));
            return true;
        }
        // 6-9. The regexp value: segment wildcard, full wildcard or the token's.
        std::string regexp_value;
        if (regexp_or_wildcard_token == nullptr) {
            regexp_value = m_segment_wildcard_regexp;
        } else if (regexp_or_wildcard_token->type == TokenType::Asterisk) {
            regexp_value = kFullWildcardRegexpValue;
        } else {
            regexp_value = regexp_or_wildcard_token->value;
        }
        // 10-12. Let type be "regexp", unless the value is one of the wildcards.
        PartType type = PartType::Regexp;
        if (regexp_value == m_segment_wildcard_regexp) {
            type = PartType::SegmentWildcard;
            regexp_value.clear();
        } else if (regexp_value == kFullWildcardRegexpValue) {
            type = PartType::FullWildcard;
            regexp_value.clear();
        }
        // 13-15. The name is the name token's, or the next numeric name.
        std::string name;
        if (name_token != nullptr) {
            name = name_token->value;
        } else {
            name = std::to_string(m_next_numeric_name++);
        }
        // 16. If the result of running is a duplicate name is true, throw.
        for (const Part& part : m_parts) {
            if (part.type != PartType::FixedText && part.name == name) {
                m_error = "Duplicate name \"" + name + "\"";
                return false;
            }
        }
        // 17-19. Encode the prefix and suffix and append the part.
        Part part;
        part.type = type;
        part.value = std::move(regexp_value);
        part.modifier = modifier;
        part.name = std::move(name);
        if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
        m_parts.push_back(std::move(part));
        return true;
    }

    std::vector<Token> m_tokens;
    PatternOptions m_options;
    EncodingCallback m_encoding_callback;
    std::string m_segment_wildcard_regexp;
    std::vector<Part> m_parts;
    std::string m_pending_fixed_value;
    std::size_t m_index = 0;
    std::size_t m_next_numeric_name = 0;
    std::string m_error;
};

}  // namespace

Expected<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

Expected<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                                 EncodingCallback encoding_callback) {
    // 1. Let parser be a new pattern parser.
    // 2. Set parser's token list to the result of running tokenize given input and "strict".
    auto tokens = tokenize(input, TokenizePolicy::Strict);
    if (!tokens) return fail(tokens.error().message);
    return PatternParser(std::move(*tokens), options, encoding_callback).run();
}

std::string generate_regular_expression(const std::vector<Part>& parts, const PatternOptions& options) {
    // 1. Let result be "^".
    std::string result = "^";
    // 3. For each part of part list:
    for (const Part& part : parts) {
        // 1. Fixed text: escaped, in a non-capturing group when it has a modifier.
        if (part.type == PartType::FixedText) {
            if (part.modifier == PartModifier::None) {
                result += escape_regexp_string(part.value);
            } else {
                result += "(?:" + escape_regexp_string(part.value) + ")" + std::string(modifier_string(part.modifier));
            }
            continue;
        }
        // 4-5. Let regexp value be the part's value, or the wildcard's.
        std::string regexp_value = part.value;
        if (part.type == PartType::SegmentWildcard) {
            regexp_value = generate_segment_wildcard_regexp(options);
        } else if (part.type == PartType::FullWildcard) {
            regexp_value = kFullWildcardRegexpValue;
        }
        const std::string modifier(modifier_string(part.modifier));
        // 6. Without prefix and suffix: a capturing group.
        if (part.prefix.empty() && part.suffix.empty()) {
            if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
                result += "(" + regexp_value + ")" + modifier;
            } else {
                result += "((?:" + regexp_value + ")" + modifier + ")";
            }
            continue;
        }
        // 7. With no modifier or "?": prefix, group, suffix.
        if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
            result += "(?:" + escape_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                      escape_regexp_string(part.suffix) + ")" + modifier;
            continue;
        }
        // 8-13. Repeated with prefix or suffix: the separators repeat too.
        result += "(?:" + escape_regexp_string(part.prefix) + "((?:" + regexp_value + ")(?:" +
                  escape_regexp_string(part.suffix) + escape_regexp_string(part.prefix) + "(?:" + regexp_value +
                  "))*)" + escape_regexp_string(part.suffix) + ")";
        if (part.modifier == PartModifier::ZeroOrMore) result += "?";
    }
    // 4. Append "$" to the end of result.
    result += "$";
    return result;
}

std::string escape_pattern_string(std::string_view input) {
    std::string result;
    for (const char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

}  // namespace tessik::web::detail
