#include "web/url_pattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "web/pattern_parser.h"
#include "web/url_internal.h"

namespace tessik::web {
namespace {

using detail::PatternOptions;
using detail::Token;
using detail::TokenType;

// A pathological regexp group must not hold a thread: the match gives up
// after about this many time units of the ICU engine (each ~10,000 steps)
// and with this much backtracking memory, and counts as no match.
constexpr int32_t kRegexTimeLimit = 50;
constexpr int32_t kRegexStackLimit = 1 << 20;

enum ComponentIndex { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash, kComponentCount };

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct PatternInit {
    std::array<std::optional<std::string>, kComponentCount> components;
    std::optional<std::string> base_url;
};

// https://urlpattern.spec.whatwg.org/#default-options
constexpr PatternOptions kDefaultOptions{0, 0};
// https://urlpattern.spec.whatwg.org/#hostname-options
constexpr PatternOptions kHostnameOptions{'.', 0};
// https://urlpattern.spec.whatwg.org/#pathname-options
constexpr PatternOptions kPathnameOptions{'/', '/'};

constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp", "file", "http", "https", "ws", "wss"};

std::optional<std::string> encode_username(std::string_view value) { return detail::canonicalize_username(value); }
std::optional<std::string> encode_password(std::string_view value) { return detail::canonicalize_password(value); }

// https://urlpattern.spec.whatwg.org/#compile-a-component
Expected<UrlPattern::Component> compile_component(std::string_view input, detail::EncodingCallback callback,
                                                  const PatternOptions& options) {
    // 1. Let part list be the result of running parse a pattern string.
    auto parts = detail::parse_pattern_string(input, options, callback);
    if (!parts) return fail(parts.error().message);

    UrlPattern::Component component;
    // Fixed text and plain "*" wildcards need no regular expression: the
    // value must start with the first piece, end with the last and contain
    // the others in order.
    const bool wildcards_only = std::all_of(parts->begin(), parts->end(), [](const detail::Part& part) {
        return part.modifier == detail::PartModifier::None &&
               (part.type == detail::PartType::FixedText || part.type == detail::PartType::FullWildcard);
    });
    if (wildcards_only) {
        component.pieces.emplace_back();
        for (const detail::Part& part : *parts) {
            if (part.type == detail::PartType::FixedText) {
                component.pieces.back() += part.value;
            } else {
                component.pieces.back() += part.prefix;
                component.pieces.push_back(part.suffix);
            }
        }
        component.kind = component.pieces.size() == 1 ? UrlPattern::Component::Kind::Literal
                                                       : UrlPattern::Component::Kind::Wildcards;
        return component;
    }
    // 2. Let (regular expression string, name list) be the result of running
    //    generate a regular expression and name list.
    const std::string regexp_string = detail::generate_regular_expression(*parts, options);
    // 3-5. Compile it; an error is an exception of the constructor.
    // NOTE: ICU's engine stands in for ECMAScript's RegExp with the "v" flag;
    // the generated syntax is common to both, a regexp group is the user's.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error;
    std::unique_ptr<icu::RegexPattern> regex(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(regexp_string), 0, parse_error, status));
    if (U_FAILURE(status) || !regex) return fail("Invalid regular expression /" + regexp_string + "/");
    component.kind = UrlPattern::Component::Kind::Regex;
    component.regex = std::move(regex);
    return component;
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_a_special_scheme(const UrlPattern::Component& protocol) {
    return std::any_of(kSpecialSchemes.begin(), kSpecialSchemes.end(),
                       [&](std::string_view scheme) { return protocol.matches(scheme); });
}

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
public:
    // https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
    enum class State { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

    explicit ConstructorStringParser(std::string_view input) : m_input(input) {}

    // https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
    Expected<PatternInit> run() {
        // 1. Let parser be a new constructor string parser whose token list is
        //    the result of running tokenize given input and "lenient".
        auto tokens = detail::tokenize(m_input, detail::TokenizePolicy::Lenient);
        if (!tokens) return fail(tokens.error().message);
        m_tokens = std::move(*tokens);
        // 2. While parser's token index is less than parser's token list size:
        while (m_token_index < m_tokens.size()) {
            // 1. Set parser's token increment to 1.
            m_token_increment = 1;
            // 2. An "end" token finishes the current component.
            if (m_tokens[m_token_index].type == TokenType::End) {
                if (m_state == State::Init) {
                    // 1. Nothing but a pathname, search or hash was found.
                    rewind();
                    if (is_hash_prefix()) {
                        change_state(State::Hash, 1);
                    } else if (is_search_prefix()) {
                        change_state(State::Search, 1);
                    } else {
                        change_state(State::Pathname, 0);
                    }
                    m_token_index += m_token_increment;
                    continue;
                }
                if (m_state == State::Authority) {
                    // 2. An authority without "@" was a hostname.
                    rewind_and_set_state(State::Hostname);
                    m_token_index += m_token_increment;
                    continue;
                }
                // 3. Run change state given parser, "done" and 0, and break.
                change_state(State::Done, 0);
                break;
            }
            // 3. A group opens: skip to its end.
            if (is_group_open()) {
                ++m_group_depth;
                m_token_index += m_token_increment;
                continue;
            }
            // 4. Inside a group nothing changes the state.
            if (m_group_depth > 0) {
                if (is_group_close()) {
                    --m_group_depth;
                } else {
                    m_token_index += m_token_increment;
                    continue;
                }
            }
            // 5. Switch on parser's state.
            switch (m_state) {
            case State::Init:
                if (is_protocol_suffix()) rewind_and_set_state(State::Protocol);
                break;
            case State::Protocol:
                if (is_protocol_suffix()) {
                    // 1. Run compute protocol matches a special scheme flag.
                    if (auto status = compute_protocol_matches_a_special_scheme_flag(); !status) {
                        return fail(status.error().message);
                    }
                    // 2-4. "//" or a special scheme start an authority.
                    State next_state = State::Pathname;
                    std::size_t skip = 1;
                    if (next_is_authority_slashes()) {
                        next_state = State::Authority;
                        skip = 3;
                    } else if (m_protocol_matches_a_special_scheme) {
                        next_state = State::Authority;
                    }
                    // 5. Run change state given parser, next state, and skip.
                    change_state(next_state, skip);
                }
                break;
            case State::Authority:
                if (is_identity_terminator()) {
                    rewind_and_set_state(State::Username);
                } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
                    rewind_and_set_state(State::Hostname);
                }
                break;
            case State::Username:
                if (is_password_prefix()) {
                    change_state(State::Password, 1);
                } else if (is_identity_terminator()) {
                    change_state(State::Hostname, 1);
                }
                break;
            case State::Password:
                if (is_identity_terminator()) change_state(State::Hostname, 1);
                break;
            case State::Hostname:
                if (is_ipv6_open()) {
                    ++m_hostname_ipv6_bracket_depth;
                } else if (is_ipv6_close()) {
                    --m_hostname_ipv6_bracket_depth;
                } else if (is_port_prefix() && m_hostname_ipv6_bracket_depth == 0) {
                    change_state(State::Port, 1);
                } else if (is_pathname_start()) {
                    change_state(State::Pathname, 0);
                } else if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                }
                break;
            case State::Port:
                if (is_pathname_start()) {
                    change_state(State::Pathname, 0);
                } else if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                }
                break;
            case State::Pathname:
                if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                }
                break;
            case State::Search:
                if (is_hash_prefix()) change_state(State::Hash, 1);
                break;
            case State::Hash:
            case State::Done:
                break;
            }
            // 6. Increment parser's token index by parser's token increment.
            m_token_index += m_token_increment;
        }
        // 3. If parser's result contains "hostname" and not "port", set it to "".
        if (m_result.components[kHostname] && !m_result.components[kPort]) m_result.components[kPort] = "";
        // 4. Return parser's result.
        return std::move(m_result);
    }

private:
    static std::optional<ComponentIndex> component_of(State state) {
        switch (state) {
        case State::Protocol: return kProtocol;
        case State::Username: return kUsername;
        case State::Password: return kPassword;
        case State::Hostname: return kHostname;
        case State::Port: return kPort;
        case State::Pathname: return kPathname;
        case State::Search: return kSearch;
        case State::Hash: return kHash;
        default: return std::nullopt;
        }
    }

    // https://urlpattern.spec.whatwg.org/#change-state
    void change_state(State new_state, std::size_t skip) {
        auto& result = m_result.components;
        // 1. Record the component just finished.
        if (const auto index = component_of(m_state)) result[*index] = make_component_string();
        // 2. Leaving the authority or earlier parts fills the components
        //    that the string skipped with their defaults.
        if (m_state != State::Init && new_state != State::Done) {
            const auto before = [&](State limit) { return static_cast<int>(m_state) <= static_cast<int>(limit); };
            const bool to_port_or_later = new_state == State::Port || new_state == State::Pathname ||
                                          new_state == State::Search || new_state == State::Hash;
            if (before(State::Password) && to_port_or_later && !result[kHostname]) result[kHostname] = "";
            if (before(State::Port) && (new_state == State::Search || new_state == State::Hash) && !result[kPathname]) {
                result[kPathname] = m_protocol_matches_a_special_scheme ? "/" : "";
            }
            if (before(State::Pathname) && new_state == State::Hash && !result[kSearch]) result[kSearch] = "";
        }
        // 3-6. Move on.
        m_state = new_state;
        m_token_index += skip;
        m_component_start = m_token_index;
        m_token_increment = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind
    void rewind() {
        m_token_index = m_component_start;
        m_token_increment = 0;
    }
    // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
    void rewind_and_set_state(State state) {
        rewind();
        m_state = state;
    }

    // https://urlpattern.spec.whatwg.org/#get-a-safe-token
    const Token& safe_token(std::size_t index) const {
        if (index < m_tokens.size()) return m_tokens[index];
        return m_tokens.back();
    }
    // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
    bool is_non_special_pattern_char(std::size_t index, char value) const {
        const Token& token = safe_token(index);
        if (token.value.size() != 1 || token.value[0] != value) return false;
        return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
               token.type == TokenType::InvalidChar;
    }
    bool is_protocol_suffix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(m_token_index + 1, '/') && is_non_special_pattern_char(m_token_index + 2, '/');
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(m_token_index, '@'); }
    bool is_password_prefix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool is_port_prefix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool is_pathname_start() const { return is_non_special_pattern_char(m_token_index, '/'); }
    // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
    bool is_search_prefix() const {
        // 1. If is a non-special pattern char "?", return true.
        if (is_non_special_pattern_char(m_token_index, '?')) return true;
        // 2. If the token's value is not "?", return false.
        if (m_tokens[m_token_index].value != "?") return false;
        // 3-4. A "?" at the start is a search prefix.
        if (m_token_index == 0) return true;
        // 5-7. After a name, regexp, group close or "*" it is a modifier.
        const Token& previous = safe_token(m_token_index - 1);
        return previous.type != TokenType::Name && previous.type != TokenType::Regexp &&
               previous.type != TokenType::Close && previous.type != TokenType::Asterisk;
    }
    bool is_hash_prefix() const { return is_non_special_pattern_char(m_token_index, '#'); }
    bool is_group_open() const { return m_tokens[m_token_index].type == TokenType::Open; }
    bool is_group_close() const { return m_tokens[m_token_index].type == TokenType::Close; }
    bool is_ipv6_open() const { return is_non_special_pattern_char(m_token_index, '['); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(m_token_index, ']'); }

    // https://urlpattern.spec.whatwg.org/#make-a-component-string
    std::string make_component_string() const {
        const Token& token = m_tokens[m_token_index];
        const std::size_t start = safe_token(m_component_start).index;
        return std::string(m_input.substr(start, token.index - start));
    }

    // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
    Status compute_protocol_matches_a_special_scheme_flag() {
        const std::string protocol_string = make_component_string();
        auto protocol_component = compile_component(protocol_string, detail::canonicalize_protocol, kDefaultOptions);
        if (!protocol_component) return fail(protocol_component.error().message);
        if (matches_a_special_scheme(*protocol_component)) m_protocol_matches_a_special_scheme = true;
        return {};
    }

    std::string_view m_input;
    std::vector<Token> m_tokens;
    PatternInit m_result;
    std::size_t m_component_start = 0;
    std::size_t m_token_index = 0;
    std::size_t m_token_increment = 1;
    int m_group_depth = 0;
    int m_hostname_ipv6_bracket_depth = 0;
    bool m_protocol_matches_a_special_scheme = false;
    State m_state = State::Init;
};

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname (type "pattern")
bool is_absolute_pathname(std::string_view input) {
    if (input.empty()) return false;
    if (input[0] == '/') return true;
    if (input.size() < 2) return false;
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit with type "pattern".
Expected<PatternInit> process_init(const PatternInit& init) {
    // 1. Let result be the result of creating a new URLPatternInit.
    PatternInit result;
    auto& out = result.components;
    const auto& in = init.components;
    // 10-11. Components the init leaves out come from the base URL, escaped
    //        as pattern text (process a base URL string).
    std::optional<Url> base_url;
    if (init.base_url) {
        base_url = Url::parse(*init.base_url);
        if (!base_url) return fail("Invalid base URL \"" + *init.base_url + "\"");
        const auto escaped = [](std::string_view value) { return detail::escape_pattern_string(value); };
        if (!in[kProtocol]) out[kProtocol] = escaped(base_url->scheme());
        // 11.3-11.4. Never the username and password for type "pattern".
        if (!in[kProtocol] && !in[kHostname]) out[kHostname] = escaped(base_url->hostname());
        if (!in[kProtocol] && !in[kHostname] && !in[kPort]) out[kPort] = escaped(base_url->port());
        if (!in[kProtocol] && !in[kHostname] && !in[kPort] && !in[kPathname]) {
            out[kPathname] = escaped(base_url->pathname());
        }
        if (!in[kProtocol] && !in[kHostname] && !in[kPort] && !in[kPathname] && !in[kSearch]) {
            out[kSearch] = escaped(base_url->query().value_or(std::string()));
        }
        if (!in[kProtocol] && !in[kHostname] && !in[kPort] && !in[kPathname] && !in[kSearch] && !in[kHash]) {
            out[kHash] = escaped(base_url->fragment().value_or(std::string()));
        }
    }
    // 12. The protocol without a trailing ":".
    if (in[kProtocol]) {
        std::string protocol = *in[kProtocol];
        if (!protocol.empty() && protocol.back() == ':') protocol.pop_back();
        out[kProtocol] = std::move(protocol);
    }
    // 13-16. Username, password, hostname and port as given.
    for (const ComponentIndex index : {kUsername, kPassword, kHostname, kPort}) {
        if (in[index]) out[index] = in[index];
    }
    // 17. A relative pathname is resolved against the base URL's directory.
    if (in[kPathname]) {
        std::string pathname = *in[kPathname];
        if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname)) {
            const std::string base_path = detail::escape_pattern_string(base_url->pathname());
            const std::size_t slash_index = base_path.rfind('/');
            if (slash_index != std::string::npos) pathname = base_path.substr(0, slash_index + 1) + pathname;
        }
        out[kPathname] = std::move(pathname);
    }
    // 18-19. Search without "?", hash without "#".
    if (in[kSearch]) out[kSearch] = in[kSearch]->starts_with('?') ? in[kSearch]->substr(1) : *in[kSearch];
    if (in[kHash]) out[kHash] = in[kHash]->starts_with('#') ? in[kHash]->substr(1) : *in[kHash];
    return result;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
    if (input.size() < 2) return false;
    if (input[0] == '[') return true;
    return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

bool match_regex(const icu::RegexPattern& pattern, std::string_view value) {
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, value.data(), static_cast<int64_t>(value.size()), &status);
    if (U_FAILURE(status)) return false;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    bool matched = false;
    if (U_SUCCESS(status) && matcher) {
        matcher->reset(&text);
        matcher->setTimeLimit(kRegexTimeLimit, status);
        matcher->setStackLimit(kRegexStackLimit, status);
        matched = matcher->matches(status) && U_SUCCESS(status);
    }
    matcher.reset();
    utext_close(&text);
    return matched;
}

}  // namespace

bool UrlPattern::Component::matches(std::string_view value) const {
    switch (kind) {
    case Kind::Literal:
        return value == pieces.front();
    case Kind::Wildcards: {
        const std::string& first = pieces.front();
        const std::string& last = pieces.back();
        if (value.size() < first.size() + last.size() || !value.starts_with(first) || !value.ends_with(last)) {
            return false;
        }
        // The middle pieces, leftmost first: taking each at its first place
        // leaves the most room for the rest.
        std::string_view middle = value.substr(first.size(), value.size() - first.size() - last.size());
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::size_t found = middle.find(pieces[i]);
            if (found == std::string_view::npos) return false;
            middle.remove_prefix(found + pieces[i].size());
        }
        return true;
    }
    case Kind::Regex:
        return match_regex(*regex, value);
    }
    return false;
}

Expected<UrlPattern> UrlPattern::compile(std::string_view pattern, std::optional<std::string_view> base_url) {
    return build(pattern, base_url, EmptyComponents::Keep);
}

Expected<UrlPattern> UrlPattern::compile_for_permission(std::string_view pattern) {
    return build(pattern, std::nullopt, EmptyComponents::MatchAny);
}

// https://urlpattern.spec.whatwg.org/#urlpattern-initialize
Expected<UrlPattern> UrlPattern::build(std::string_view pattern_text, std::optional<std::string_view> base_url,
                                       EmptyComponents rule) {
    // NOTE: the pattern is read as UTF-8; invalid sequences are refused, as
    // a pattern is configuration, not page input.
    for (std::size_t i = 0; i < pattern_text.size();) {
        const auto b0 = static_cast<unsigned char>(pattern_text[i]);
        std::size_t n = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > pattern_text.size()) return fail("Pattern is not valid UTF-8");
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(pattern_text[i + k]) & 0xC0) != 0x80) return fail("Pattern is not valid UTF-8");
        }
        i += n;
    }
    // 1-2. A constructor string is parsed into its components.
    auto parsed = ConstructorStringParser(pattern_text).run();
    if (!parsed) return fail(parsed.error().message);
    PatternInit init = std::move(*parsed);
    // 2.2. Without a protocol, a base URL is needed.
    if (!base_url && !init.components[kProtocol]) {
        return fail("A base URL must be provided for a relative constructor string");
    }
    if (base_url) init.base_url = std::string(*base_url);
    // The permission rule: a missing or empty search and hash each become
    // "*", and a missing, empty or "/" pathname becomes "*".
    if (rule == EmptyComponents::MatchAny) {
        auto& components = init.components;
        if (!components[kSearch] || components[kSearch]->empty()) components[kSearch] = "*";
        if (!components[kHash] || components[kHash]->empty()) components[kHash] = "*";
        if (!components[kPathname] || components[kPathname]->empty() || components[kPathname] == "/") {
            components[kPathname] = "*";
        }
    }
    // 3. Let processedInit be the result of process a URLPatternInit.
    auto processed = process_init(init);
    if (!processed) return fail(processed.error().message);
    auto& values = processed->components;
    // 4. A component that is still missing becomes "*".
    for (auto& value : values) {
        if (!value) value = "*";
    }
    // 5. A special scheme's default port is the empty port.
    if (const auto port = detail::default_port(*values[kProtocol]);
        detail::is_special_scheme(*values[kProtocol]) && port && *values[kPort] == std::to_string(*port)) {
        values[kPort] = "";
    }
    // 7-15. Compile each component with its options and canonicalisation.
    UrlPattern result;
    result.m_components.reserve(kComponentCount);
    const auto add = [&](ComponentIndex index, detail::EncodingCallback callback, const PatternOptions& options) -> Status {
        auto component = compile_component(*values[index], callback, options);
        if (!component) return fail(component.error().message);
        result.m_components.push_back(std::move(*component));
        return {};
    };
    static constexpr std::array<std::string_view, kComponentCount> kNames = {
        "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};
    const auto failed = [&](ComponentIndex index, const Status& status) {
        return fail("Invalid " + std::string(kNames[index]) + " pattern \"" + *values[index] +
                    "\": " + status.error().message);
    };
    if (auto s = add(kProtocol, detail::canonicalize_protocol, kDefaultOptions); !s) return failed(kProtocol, s);
    if (auto s = add(kUsername, encode_username, kDefaultOptions); !s) return failed(kUsername, s);
    if (auto s = add(kPassword, encode_password, kDefaultOptions); !s) return failed(kPassword, s);
    const detail::EncodingCallback hostname_callback = hostname_pattern_is_an_ipv6_address(*values[kHostname])
                                                           ? detail::canonicalize_ipv6_hostname
                                                           : detail::canonicalize_hostname;
    if (auto s = add(kHostname, hostname_callback, kHostnameOptions); !s) return failed(kHostname, s);
    if (auto s = add(kPort, detail::canonicalize_port, kDefaultOptions); !s) return failed(kPort, s);
    const bool special = matches_a_special_scheme(result.m_components[kProtocol]);
    const auto pathname_status = special ? add(kPathname, detail::canonicalize_pathname, kPathnameOptions)
                                         : add(kPathname, detail::canonicalize_opaque_pathname, kDefaultOptions);
    if (!pathname_status) return failed(kPathname, pathname_status);
    if (auto s = add(kSearch, detail::canonicalize_search, kDefaultOptions); !s) return failed(kSearch, s);
    if (auto s = add(kHash, detail::canonicalize_hash, kDefaultOptions); !s) return failed(kHash, s);
    return result;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
bool UrlPattern::test(const Url& url) const {
    // The components are views into the URL; only the port is formatted.
    char port_buffer[8];
    std::string_view port;
    if (const auto number = url.port_number()) {
        const auto end = std::to_chars(port_buffer, port_buffer + sizeof port_buffer, *number).ptr;
        port = std::string_view(port_buffer, static_cast<std::size_t>(end - port_buffer));
    }
    return m_components[kProtocol].matches(url.scheme_view()) && m_components[kUsername].matches(url.username_view()) &&
           m_components[kPassword].matches(url.password_view()) &&
           m_components[kHostname].matches(url.hostname_view()) && m_components[kPort].matches(port) &&
           m_components[kPathname].matches(url.pathname_view()) &&
           m_components[kSearch].matches(url.query_view()) && m_components[kHash].matches(url.fragment_view());
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base) const {
    const std::optional<Url> url = base ? Url::parse(input, *base) : Url::parse(input);
    return url && test(*url);
}

}  // namespace tessik::web
