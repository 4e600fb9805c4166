#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessik::web {

namespace detail {
class UrlParser;
}

// The origin of a URL: a (scheme, host, port) tuple, or opaque.
// https://html.spec.whatwg.org/multipage/browsers.html#concept-origin
struct Origin {
    bool opaque = true;
    std::string scheme, host;  // host serialised
    std::optional<std::uint16_t> port;

    // Opaque origins are never same-origin with another: this program never
    // holds two references to one opaque origin that it would need to compare.
    bool same_origin(const Origin& other) const;
    // "null" when opaque.
    std::string serialize() const;
};

// A URL record as the URL Standard defines it, always in its parsed,
// normalised form. Failure to parse is a value (std::nullopt), never an
// exception.
// https://url.spec.whatwg.org/#concept-url
class Url {
public:
    [[nodiscard]] static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
    [[nodiscard]] static std::optional<Url> parse(std::string_view input, std::string_view base);

    const std::string& href() const { return m_href; }
    std::string scheme() const { return m_scheme; }
    std::string protocol() const;
    std::string username() const { return m_username; }
    std::string password() const { return m_password; }
    std::string host() const;
    std::string hostname() const;
    std::string port() const;
    std::string pathname() const;
    std::string search() const;
    std::string hash() const;
    bool has_host() const { return m_host.has_value(); }
    bool has_opaque_path() const { return m_has_opaque_path; }
    Origin origin() const;

    // Views of the components, valid while this URL lives; they allocate
    // nothing, for matching in hot paths.
    std::string_view scheme_view() const { return m_scheme; }
    std::string_view username_view() const { return m_username; }
    std::string_view password_view() const { return m_password; }
    std::string_view hostname_view() const { return m_host ? std::string_view(*m_host) : std::string_view(); }
    std::string_view pathname_view() const {
        return std::string_view(m_href).substr(m_pathname_start, m_pathname_end - m_pathname_start);
    }

    // Raw fields: null and empty differ here, unlike in search() and hash().
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    std::optional<std::uint16_t> port_number() const { return m_port; }

private:
    friend class detail::UrlParser;
    Url() = default;

    bool includes_credentials() const { return !m_username.empty() || !m_password.empty(); }
    void update_href();

    std::string m_href;
    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::optional<std::string> m_host;  // serialised; "" is the empty host
    std::optional<std::uint16_t> m_port;
    bool m_has_opaque_path = false;
    // The path serialised: the opaque path as it is, or each segment after a
    // "/", so that the pathname is this string and shortening the path cuts
    // at its last "/".
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
    std::size_t m_pathname_start = 0;  // the pathname's place in m_href
    std::size_t m_pathname_end = 0;
};

}  // namespace tessik::web
