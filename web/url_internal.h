#pragma once

// Pieces of the URL parser that the URL Pattern canonicalisation reuses.
// Not part of the module's public interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::web::detail {

// https://url.spec.whatwg.org/#percent-encoded-bytes
enum class PercentEncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo, Component };

// https://url.spec.whatwg.org/#string-utf-8-percent-encode
// The input is UTF-8; every byte of a non-ASCII code point is encoded.
void percent_encode_append(std::string& out, std::string_view input, PercentEncodeSet set);

// https://url.spec.whatwg.org/#is-special
bool is_special_scheme(std::string_view scheme);
// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme);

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
