#pragma once

// Most URLs a program meets are written already as the URL parser would
// serialise them: a lowercase scheme, a plain lowercase host, no dot
// segments, nothing to percent-encode. For those, parsing amounts to finding
// where each component starts and ends, and the serialisation is the input
// itself. Not part of the module's public interface.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::web::detail {

// Where the components of a URL in normal form lie in its text. Each range
// is [start, end); a component that is absent has start == end == npos.
struct NormalFormSlices {
    static constexpr std::size_t npos = std::string_view::npos;

    std::size_t scheme_end = 0;  // the scheme is [0, scheme_end), ":" follows
    std::size_t host_start = npos, host_end = npos;
    std::optional<std::uint16_t> port;
    bool opaque_path = false;
    std::size_t path_start = 0, path_end = 0;
    std::size_t query_start = npos, query_end = npos;        // after the "?"
    std::size_t fragment_start = npos, fragment_end = npos;  // after the "#"
};

// The slices of input when parsing it without a base would give a URL whose
// href is input itself, byte for byte; std::nullopt when that is not
// certain, and the full parser must decide. Never wrong in the other
// direction: input it accepts parses exactly as these slices say.
std::optional<NormalFormSlices> slice_normal_form(std::string_view input);

// Most other URLs are a few common rewrites away from normal form: an
// uppercase scheme or host, a default port, dot segments, bytes to
// percent-encode, a host the host parser must rewrite. For an absolute URL
// with an authority (in a file URL, the empty one) and without credentials,
// this writes the href into `href` in one pass and returns where the
// components lie in it; std::nullopt when the input needs more than that (or
// is refused), and the full parser must decide. Input it accepts parses to
// exactly this href and these components.
std::optional<NormalFormSlices> write_normal_form(std::string_view input, std::string& href);

}  // namespace tessik::web::detail
