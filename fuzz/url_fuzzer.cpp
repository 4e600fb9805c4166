// Fuzz target for the URL parser. The input is "URL" or "URL\nBASE".
// Besides not crashing, a parsed URL must survive a round trip: parsing its
// serialisation gives the same serialisation; and the shortcuts Url::parse
// takes for text in or near normal form must agree with the step-by-step
// parser on every component.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/url.h"
#include "web/url_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tessik::web::Url;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::string_view input = text.substr(0, newline);
    const std::optional<Url> base =
        newline == std::string_view::npos ? std::nullopt : Url::parse(text.substr(newline + 1));

    const std::optional<Url> url = Url::parse(input, base ? &*base : nullptr);
    if (!base) {
        const std::optional<Url> full = tessik::web::detail::parse_step_by_step(input, nullptr);
        if (url.has_value() != full.has_value()) __builtin_trap();
        if (url && (url->href() != full->href() || url->pathname() != full->pathname() ||
                    url->hostname() != full->hostname() || url->port_number() != full->port_number() ||
                    url->query() != full->query() || url->fragment() != full->fragment() ||
                    url->has_opaque_path() != full->has_opaque_path() || url->pathname_view() != full->pathname_view() ||
                    url->scheme_view() != full->scheme_view() || url->username_view() != full->username_view() ||
                    url->password_view() != full->password_view() || url->has_host() != full->has_host() ||
                    url->host() != full->host() || url->search() != full->search() || url->hash() != full->hash())) {
            __builtin_trap();
        }
    }
    if (!url) return 0;
    (void)url->origin().serialize();
    (void)url->host();
    (void)url->search();
    (void)url->hash();
    const std::optional<Url> again = Url::parse(url->href());
    if (!again || again->href() != url->href()) __builtin_trap();
    return 0;
}
