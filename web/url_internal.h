#pragma once

// Pieces of the URL parser that the URL Pattern canonicalisation reuses.
// Not part of the module's public interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/url.h"

namespace tessik::web::detail {

// https://url.spec.whatwg.org/#percent-encoded-bytes
enum class PercentEncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo, Component };

constexpr std::uint8_t percent_encode_set_bit(PercentEncodeSet set) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(set));
}

// https://url.spec.whatwg.org/#c0-control-percent-encode-set and the sets
// built on it, as the standard defines them. Every non-ASCII byte is in
// every set, as encoding a code point encodes each of its UTF-8 bytes.
constexpr bool in_percent_encode_set_as_defined(unsigned char c, PercentEncodeSet set) {
    if (c < 0x20 || c > 0x7E) return true;
    switch (set) {
    case PercentEncodeSet::C0Control:
        return false;
    case PercentEncodeSet::Fragment:
        return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case PercentEncodeSet::Query:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case PercentEncodeSet::SpecialQuery:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case PercentEncodeSet::Path:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '^' ||
               c == '`' || c == '{' || c == '}';
    case PercentEncodeSet::Userinfo:
        return in_percent_encode_set_as_defined(c, PercentEncodeSet::Path) || c == '/' || c == ':' || c == ';' ||
               c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
    case PercentEncodeSet::Component:
        return in_percent_encode_set_as_defined(c, PercentEncodeSet::Userinfo) || (c >= '$' && c <= '&') ||
               c == '+' || c == ',';
    }
    return true;
}

// The same sets as one bit per set for each byte, so that the parser's
// inner loops ask about a byte with one lookup.
inline constexpr std::array<std::uint8_t, 256> kPercentEncodeSets = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        for (const PercentEncodeSet set :
             {PercentEncodeSet::C0Control, PercentEncodeSet::Fragment, PercentEncodeSet::Query,
              PercentEncodeSet::SpecialQuery, PercentEncodeSet::Path, PercentEncodeSet::Userinfo,
              PercentEncodeSet::Component}) {
            if (in_percent_encode_set_as_defined(static_cast<unsigned char>(c), set)) {
                table[static_cast<std::size_t>(c)] |= percent_encode_set_bit(set);
            }
        }
    }
    return table;
}();

// The bytes [start, end) of s, both within s: a view with no bounds check,
// for the parser's inner loops, which know their offsets are in range.
inline std::string_view cut(std::string_view s, std::size_t start, std::size_t end) {
    return std::string_view(s.data() + start, end - start);
}

inline bool in_percent_encode_set(unsigned char c, PercentEncodeSet set) {
    return (kPercentEncodeSets[c] & percent_encode_set_bit(set)) != 0;
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode
// The input is UTF-8; every byte of a non-ASCII code point is encoded.
void percent_encode_append(std::string& out, std::string_view input, PercentEncodeSet set);

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s);
// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s);
// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s);

// https://url.spec.whatwg.org/#is-special
bool is_special_scheme(std::string_view scheme);
// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The basic URL parser, step by step after the standard, without the
// shortcut Url::parse takes for text already in normal form.
std::optional<Url> parse_step_by_step(std::string_view input, const Url* base);

// https://url.spec.whatwg.org/#concept-host-parser, returning the host
// serialised.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// The URL Pattern standard canonicalises pattern text by running the basic
// URL parser on a dummy URL with a state override. These return std::nullopt
// where the standard throws.
// https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks
std::optional<std::string> canonicalize_protocol(std::string_view value);
std::string canonicalize_username(std::string_view value);
std::string canonicalize_password(std::string_view value);
std::optional<std::string> canonicalize_hostname(std::string_view value);
std::optional<std::string> canonicalize_ipv6_hostname(std::string_view value);
std::optional<std::string> canonicalize_port(std::string_view value);
std::optional<std::string> canonicalize_pathname(std::string_view value);
std::optional<std::string> canonicalize_opaque_pathname(std::string_view value);
std::optional<std::string> canonicalize_search(std::string_view value);
std::optional<std::string> canonicalize_hash(std::string_view value);

}  // namespace tessik::web::detail
