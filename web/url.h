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
    std::string scheme() const { return std::string(scheme_view()); }
    std::string protocol() const;
    std::string username() const { return std::string(username_view()); }
    std::string password() const { return std::string(password_view()); }
    std::string host() const;
    std::string hostname() const { return std::string(hostname_view()); }
    std::string port() const;
    std::string pathname() const { return std::string(pathname_view()); }
    std::string search() const;
    std::string hash() const;
    bool has_host() const { return m_has_host; }
    bool has_opaque_path() const { return m_has_opaque_path; }
    Origin origin() const;

    // Views of the components, valid while this URL lives; they allocate
    // nothing, for matching in hot paths.
    std::string_view scheme_view() const { return part(0, m_scheme_end); }
    std::string_view username_view() const { return part(m_username_start, m_username_end); }
    std::string_view password_view() const { return part(m_password_start, m_password_end); }
    std::string_view hostname_view() const { return part(m_host_start, m_host_end); }
    std::string_view pathname_view() const { return part(m_pathname_start, m_pathname_end); }
    // The query and fragment without their "?" and "#"; empty when null.
    std::string_view query_view() const { return part(m_query_start, m_query_end); }
    std::string_view fragment_view() const { return part(m_fragment_start, m_href.size()); }

    // Raw fields: null and empty differ here, unlike in search() and hash().
    std::optional<std::string> query() const {
        return m_has_query ? std::optional<std::string>(query_view()) : std::nullopt;
    }
    std::optional<std::string> fragment() const {
        return m_has_fragment ? std::optional<std::string>(fragment_view()) : std::nullopt;
    }
    std::optional<std::uint16_t> port_number() const { return m_port; }

private:
    friend class detail::UrlParser;
    Url() = default;

    std::string_view part(std::size_t start, std::size_t end) const {
        return std::string_view(m_href.data() + start, end - start);
    }

    // The URL is its serialisation, one string, and where each component
    // lies in it: parsing allocates once, and a copy or move is cheap. Each
    // range is [start, end); an absent component is an empty range.
    std::string m_href;
    std::size_t m_scheme_end = 0;
    std::size_t m_username_start = 0, m_username_end = 0;
    std::size_t m_password_start = 0, m_password_end = 0;
    std::size_t m_host_start = 0, m_host_end = 0;  // the host serialised
    std::size_t m_pathname_start = 0, m_pathname_end = 0;
    std::size_t m_query_start = 0, m_query_end = 0;  // after the "?"
    std::size_t m_fragment_start = 0;                // after the "#", to the end
    std::optional<std::uint16_t> m_port;
    bool m_has_host = false;  // the empty host is an empty range with this set
    bool m_has_opaque_path = false;
    bool m_has_query = false;
    bool m_has_fragment = false;
};

}  // namespace tessik::web
