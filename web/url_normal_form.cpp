#include "web/url_normal_form.h"

#include <array>
#include <charconv>
#include <cstring>

#include "base/utf8.h"
#include "web/url_internal.h"

namespace tessik::web::detail {
namespace {

constexpr std::size_t npos = NormalFormSlices::npos;

bool is_lower_alpha(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte that stays as it is in the given percent-encode set. Every byte
// that is not printable ASCII is in every set, so this also rules out
// spaces, controls, tabs, newlines and anything non-ASCII.
bool kept_in(char c, PercentEncodeSet set) { return !in_percent_encode_set(static_cast<unsigned char>(c), set); }

// A decimal number as the URL serialiser writes it: digits, no leading zero,
// at most `max`. Returns the value, or std::nullopt.
std::optional<std::uint32_t> normal_decimal(std::string_view digits, std::uint32_t max) {
    if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

// An IPv4 address as the IPv4 serialiser writes it: four dot-separated
// decimal bytes.
bool is_normal_ipv4(std::string_view host) {
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = host.find('.');
        if ((part < 3) != (dot != npos)) return false;
        if (!normal_decimal(host.substr(0, dot), 255)) return false;
        host.remove_prefix(dot == npos ? host.size() : dot + 1);
    }
    return true;
}

// A domain the host parser gives back unchanged: lowercase ASCII letters,
// digits, "-" and ".", with no label that IDNA would have to check ("xn--")
// and not ending in a number unless it is an IPv4 address in normal form.
bool is_normal_domain(std::string_view host) {
    if (host.empty()) return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (!is_lower_alpha(c) && !is_digit(c) && c != '-' && c != '.') return false;
        if (c == 'x' && (i == 0 || host[i - 1] == '.') && host.substr(i, 4) == "xn--") return false;
    }
    // The last label, past one trailing dot, "ends in a number" when it could
    // be read as one, which needs a digit first; letters, "-" or nothing first
    // cannot.
    std::string_view last = host;
    if (last.back() == '.') last.remove_suffix(1);
    const std::size_t dot = last.rfind('.');
    if (dot != npos) last.remove_prefix(dot + 1);
    return last.empty() || !is_digit(last.front()) || is_normal_ipv4(host);
}

// https://url.spec.whatwg.org/#forbidden-host-code-point, with "%" too:
// an opaque host keeps "%", but a byte this scan does not know is left to
// the full parser.
bool is_normal_opaque_host(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        if (!kept_in(c, PercentEncodeSet::C0Control)) return false;
        switch (c) {
        case ' ': case '#': case '/': case ':': case '<': case '>': case '?': case '@': case '[': case '\\':
        case ']': case '^': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

// A path that is not opaque, in normal form: "/" and segments of bytes the
// path set keeps, no "\", no dot segments, and in a file URL no Windows
// drive letter first (whose "|" form the parser rewrites).
bool is_normal_path(std::string_view path, bool file) {
    if (path.empty() || path.front() != '/') return false;
    std::size_t segment_start = 1;
    bool first = true;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            if (path[i] == '\\' || !kept_in(path[i], PercentEncodeSet::Path)) return false;
            continue;
        }
        const std::string_view segment = cut(path, segment_start, i);
        if (!segment.empty() && segment.size() <= 6 && (segment[0] == '.' || segment[0] == '%') &&
            (is_single_dot_segment(segment) || is_double_dot_segment(segment))) {
            return false;
        }
        if (first && file && is_windows_drive_letter(segment)) return false;
        first = false;
        segment_start = i + 1;
    }
    return true;
}

bool all_kept_in(std::string_view text, PercentEncodeSet set) {
    for (const char c : text) {
        if (!kept_in(c, set)) return false;
    }
    return true;
}

// How each byte of a domain is written: as it is, lowercased, or not at
// all by the plain copy (the host parser decides).
constexpr std::uint8_t kNotPlain = 0, kPlain = 1, kUpper = 2;

inline constexpr std::array<std::uint8_t, 256> kDomainBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = kPlain;
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = kUpper;
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = kPlain;
    table['-'] = kPlain;
    table['.'] = kPlain;
    return table;
}();

// Appends a special URL's host to href when lowercasing alone puts it in
// normal form: letters of either case, digits, "-" and ".", with no label
// IDNA would have to check and not ending in a number (see
// is_normal_domain). Returns false, with href as it was, otherwise.
bool append_plain_domain(std::string& href, std::string_view host) {
    if (host.empty()) return false;
    const std::size_t start = href.size();
    href.append(host);
    char* const out = href.data() + start;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const std::uint8_t kind = kDomainBytes[static_cast<unsigned char>(out[i])];
        if (kind == kNotPlain) {
            href.resize(start);
            return false;
        }
        if (kind == kUpper) out[i] = static_cast<char>(out[i] | 0x20);
    }
    std::string_view domain(out, host.size());
    if (domain.starts_with("xn--") || domain.find(".xn--") != npos) {
        href.resize(start);
        return false;
    }
    if (domain.back() == '.') domain.remove_suffix(1);
    const std::size_t dot = domain.rfind('.');
    if (dot != npos) domain.remove_prefix(dot + 1);
    if (!domain.empty() && is_digit(domain.front())) {
        href.resize(start);
        return false;
    }
    return true;
}

// What the authority scan does with each byte.
constexpr std::uint8_t kInHost = 0, kAuthorityEnd = 1, kAt = 2, kHostBackslash = 3, kColon = 4, kOpenBracket = 5,
                       kCloseBracket = 6;

inline constexpr std::array<std::uint8_t, 256> kAuthorityBytes = [] {
    std::array<std::uint8_t, 256> table{};
    table['/'] = kAuthorityEnd;
    table['?'] = kAuthorityEnd;
    table['#'] = kAuthorityEnd;
    table['@'] = kAt;
    table['\\'] = kHostBackslash;
    table[':'] = kColon;
    table['['] = kOpenBracket;
    table[']'] = kCloseBracket;
    return table;
}();

// Whether text holds a C0 control (a byte below 0x20) and whether it holds a
// byte that is not ASCII, eight bytes at a time: the check runs over every
// URL the rewrite sees.
struct ByteClasses {
    bool control = false;
    bool non_ascii = false;
};

ByteClasses classify_bytes(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::uint64_t below = 0;  // a high bit set where a byte may be below 0x20
    std::uint64_t high = 0;   // a high bit set where a byte is not ASCII
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
        // Nonzero exactly when some byte is below 0x20 (the borrow trick
        // holds for bounds up to 0x80).
        below |= (word - kOnes * 0x20) & ~word;
    }
    ByteClasses classes{(below & kHighs) != 0, (high & kHighs) != 0};
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        classes.control |= byte < 0x20;
        classes.non_ascii |= byte >= 0x80;
    }
    return classes;
}

void append_lowercase(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.append(text);
    char* const lowered = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kDomainBytes[static_cast<unsigned char>(lowered[i])] == kUpper) lowered[i] = static_cast<char>(lowered[i] | 0x20);
    }
}

// What the path state does with each byte of a path that is not opaque.
constexpr std::uint8_t kCopied = 0, kEncoded = 1, kSlash = 2, kEnd = 3, kBackslash = 4;

inline constexpr std::array<std::uint8_t, 256> kPathBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        table[byte] = in_percent_encode_set_as_defined(byte, PercentEncodeSet::Path) ? kEncoded : kCopied;
    }
    table['/'] = kSlash;
    table['?'] = kEnd;
    table['#'] = kEnd;
    table['\\'] = kBackslash;
    return table;
}();

// The path state over a path that is not opaque, from `start` in input
// (just after the slash that starts the path) to a "?", "#" or the end,
// appended to href in one pass: each segment encoded with the path set as
// it is copied, then dropped again if it is a dot segment (the standard
// looks at the segment encoded, too). Returns where the path stopped in
// input, or npos for what the full parser handles: a "\" in a special URL,
// and a Windows drive letter in a file URL.
std::size_t write_path(std::string_view input, std::size_t start, bool special, bool file, std::size_t path_start,
                       std::string& href) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char* const data = input.data();
    const std::size_t size = input.size();
    std::size_t run = start;  // the bytes copied as they are start here
    href.push_back('/');
    std::size_t segment_start = href.size();
    for (std::size_t p = start;; ++p) {
        const std::uint8_t kind = p < size ? kPathBytes[static_cast<unsigned char>(data[p])] : kEnd;
        if (kind == kCopied) continue;
        if (kind == kBackslash) {
            if (special) return npos;
            continue;
        }
        href.append(data + run, p - run);
        run = p + 1;
        if (kind == kEncoded) {
            const auto byte = static_cast<unsigned char>(data[p]);
            const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
            href.append(encoded, 3);
            continue;
        }
        // A "/", "?", "#" or the end: the segment is complete.
        const std::string_view segment(href.data() + segment_start, href.size() - segment_start);
        const bool last = kind == kEnd;
        if (file && is_windows_drive_letter(segment)) return npos;
        const bool maybe_dots = !segment.empty() && segment.size() <= 6 && (segment[0] == '.' || segment[0] == '%');
        if (maybe_dots && is_double_dot_segment(segment)) {
            // Drop it and shorten the path; a last ".." leaves a trailing
            // slash.
            href.resize(segment_start - 1);
            if (href.size() > path_start) href.resize(href.rfind('/'));
            if (last) href.push_back('/');
        } else if (maybe_dots && is_single_dot_segment(segment)) {
            href.resize(segment_start - 1);
            if (last) href.push_back('/');
        }
        if (last) return p;
        href.push_back('/');
        segment_start = href.size();
    }
}

// The query and the fragment from `p`, where the path stopped in input,
// encoded with their sets.
void write_query_and_fragment(std::string_view input, std::size_t p, bool special, NormalFormSlices& slices,
                              std::string& href) {
    if (p < input.size() && input[p] == '?') {
        std::size_t end = input.find('#', p + 1);
        if (end == npos) end = input.size();
        href.push_back('?');
        slices.query_start = href.size();
        percent_encode_append(href, cut(input, p + 1, end),
                              special ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query);
        slices.query_end = href.size();
        p = end;
    }
    if (p < input.size()) {
        // Only a "#" is left here.
        href.push_back('#');
        slices.fragment_start = href.size();
        percent_encode_append(href, cut(input, p + 1, input.size()), PercentEncodeSet::Fragment);
        slices.fragment_end = href.size();
    }
}

}  // namespace

std::optional<NormalFormSlices> write_normal_form(std::string_view input, std::string& href) {
    // No leading or trailing C0 control or space to trim, no tab or newline
    // to remove, no other control to weigh, and UTF-8 that needs no repair.
    if (input.empty() || static_cast<unsigned char>(input.front()) <= 0x20 ||
        static_cast<unsigned char>(input.back()) <= 0x20) {
        return std::nullopt;
    }
    const ByteClasses classes = classify_bytes(input);
    if (classes.control || (classes.non_ascii && !base::is_valid_utf8(input))) return std::nullopt;

    NormalFormSlices slices;
    href.clear();
    href.reserve(input.size() + 16);
    // The scheme, lowercased.
    if (!is_lower_alpha(static_cast<char>(input[0] | 0x20))) return std::nullopt;
    std::size_t i = 1;
    while (i < input.size() && (is_lower_alpha(static_cast<char>(input[i] | 0x20)) || is_digit(input[i]) ||
                                input[i] == '+' || input[i] == '-' || input[i] == '.')) {
        ++i;
    }
    if (i == input.size() || input[i] != ':') return std::nullopt;
    append_lowercase(href, cut(input, 0, i));
    slices.scheme_end = i;
    const std::string_view scheme(href.data(), i);
    const bool special = is_special_scheme(scheme);
    const bool file = special && scheme == "file";
    // "//" and the authority; in a special URL more slashes of either kind
    // are skipped, which is left to the full parser.
    if (input.size() - i < 3 || input[i + 1] != '/' || input[i + 2] != '/') return std::nullopt;
    const std::size_t authority_start = i + 3;
    if (file) {
        href.append("://");
        // Only the empty host, before a "/": a file host is rewritten
        // ("localhost") or a drive letter.
        if (input.size() - i < 4 || input[i + 3] != '/') return std::nullopt;
        slices.host_start = slices.host_end = slices.path_start = href.size();
        const std::size_t p = write_path(input, i + 4, true, true, slices.path_start, href);
        if (p == npos) return std::nullopt;
        slices.path_end = href.size();
        write_query_and_fragment(input, p, true, slices, href);
        return slices;
    }
    if (special && authority_start < input.size() &&
        (input[authority_start] == '/' || input[authority_start] == '\\')) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> default_port_of_scheme = default_port(scheme);
    href.append("://");

    // The host, up to a ":" outside brackets, and the port. Credentials are
    // left to the full parser.
    std::size_t authority_end = authority_start;
    std::size_t colon = npos;
    bool inside_brackets = false;
    for (; authority_end < input.size(); ++authority_end) {
        const std::uint8_t kind = kAuthorityBytes[static_cast<unsigned char>(input[authority_end])];
        if (kind == kInHost) continue;
        if (kind == kAuthorityEnd) break;
        if (kind == kAt || (special && kind == kHostBackslash)) return std::nullopt;
        if (kind == kOpenBracket) inside_brackets = true;
        if (kind == kCloseBracket) inside_brackets = false;
        if (kind == kColon && !inside_brackets && colon == npos) colon = authority_end;
    }
    const std::size_t host_end = colon == npos ? authority_end : colon;
    const std::string_view host = cut(input, authority_start, host_end);
    slices.host_start = href.size();
    if (host.empty()) {
        // The empty host of a non-special URL; a special URL needs a host,
        // and the empty host takes no port.
        if (special || colon != npos) return std::nullopt;
    } else if (special && append_plain_domain(href, host)) {
        // Lowercased as it was copied.
    } else {
        const std::optional<std::string> parsed = parse_host(host, !special);
        if (!parsed) return std::nullopt;
        href.append(*parsed);
    }
    slices.host_end = href.size();
    if (colon != npos && colon + 1 < authority_end) {
        std::uint32_t port = 0;
        for (std::size_t p = colon + 1; p < authority_end; ++p) {
            if (!is_digit(input[p])) return std::nullopt;
            port = port * 10 + static_cast<std::uint32_t>(input[p] - '0');
            if (port > 65535) return std::nullopt;
        }
        if (default_port_of_scheme != port) {
            slices.port = static_cast<std::uint16_t>(port);
            char text[6];
            href.push_back(':');
            href.append(text, std::to_chars(text, text + sizeof text, port).ptr);
        }
    }

    // The path: a special URL always has one, "/" at least; another has one
    // only when a "/" follows the authority.
    slices.path_start = href.size();
    std::size_t p = authority_end;
    if (special || (p < input.size() && input[p] == '/')) {
        if (p < input.size() && input[p] == '/') ++p;
        p = write_path(input, p, special, false, slices.path_start, href);
        if (p == npos) return std::nullopt;
    }
    slices.path_end = href.size();

    write_query_and_fragment(input, p, special, slices, href);
    return slices;
}

std::optional<NormalFormSlices> slice_normal_form(std::string_view input) {
    NormalFormSlices slices;
    // The scheme: lowercase, as the scheme state would make it.
    if (input.empty() || !is_lower_alpha(input[0])) return std::nullopt;
    std::size_t i = 1;
    while (i < input.size() && (is_lower_alpha(input[i]) || is_digit(input[i]) || input[i] == '+' ||
                                input[i] == '-' || input[i] == '.')) {
        ++i;
    }
    if (i == input.size() || input[i] != ':') return std::nullopt;
    slices.scheme_end = i;
    const std::string_view scheme = cut(input, 0, i);
    const bool special = is_special_scheme(scheme);
    const bool file = scheme == "file";
    const std::string_view after_scheme = cut(input, i + 1, input.size());

    // Where the fragment and the query start; their text is checked last,
    // after the parts most likely to need the parser.
    std::size_t rest_end = input.size();
    if (const std::size_t hash = input.find('#', i + 1); hash != npos) {
        slices.fragment_start = hash + 1;
        slices.fragment_end = input.size();
        rest_end = hash;
    }
    if (const std::size_t question = cut(input, 0, rest_end).find('?', i + 1); question != npos) {
        slices.query_start = question + 1;
        slices.query_end = rest_end;
        rest_end = question;
    }
    const auto query_and_fragment_kept = [&] {
        const PercentEncodeSet query_set = special ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
        return (slices.query_start == npos ||
                all_kept_in(cut(input, slices.query_start, slices.query_end), query_set)) &&
               (slices.fragment_start == npos ||
                all_kept_in(cut(input, slices.fragment_start, input.size()), PercentEncodeSet::Fragment));
    };

    if (after_scheme.size() < 2 || after_scheme[0] != '/' || after_scheme[1] != '/') {
        // Without an authority only an opaque path is in normal form: a
        // special URL gains "//", and a path-only one may gain "/.".
        if (special || (!after_scheme.empty() && after_scheme[0] == '/')) return std::nullopt;
        const std::string_view path = cut(input, i + 1, rest_end);
        // Printable ASCII but the space, which the parser encodes before a
        // "?" or "#".
        for (const char c : path) {
            if (c == ' ' || !kept_in(c, PercentEncodeSet::C0Control)) return std::nullopt;
        }
        slices.opaque_path = true;
        slices.path_start = i + 1;
        slices.path_end = rest_end;
        return query_and_fragment_kept() ? std::optional<NormalFormSlices>(slices) : std::nullopt;
    }

    // The authority: a host, no credentials, and a port that is not the
    // scheme's default.
    const std::size_t host_start = i + 3;
    std::size_t host_end = host_start;
    while (host_end < rest_end && input[host_end] != '/' && input[host_end] != ':') ++host_end;
    const std::string_view host = cut(input, host_start, host_end);
    if (file) {
        // Only the empty host, then the path: "localhost" and drive letters
        // are rewritten, and a port is refused.
        if (!host.empty() || host_end == rest_end || input[host_end] != '/') return std::nullopt;
    } else if (special ? !is_normal_domain(host) : !is_normal_opaque_host(host)) {
        return std::nullopt;
    }
    slices.host_start = host_start;
    slices.host_end = host_end;
    std::size_t path_start = host_end;
    if (host_end < rest_end && input[host_end] == ':') {
        path_start = input.find('/', host_end);
        if (path_start == npos || path_start > rest_end) path_start = rest_end;
        const auto port = normal_decimal(cut(input, host_end + 1, path_start), 65535);
        if (!port || default_port(scheme) == *port) return std::nullopt;
        slices.port = static_cast<std::uint16_t>(*port);
    }

    // The path: a special URL always has one; another may have none.
    slices.path_start = path_start;
    slices.path_end = rest_end;
    if (path_start == rest_end) {
        if (special) return std::nullopt;
    } else if (!is_normal_path(cut(input, path_start, rest_end), file)) {
        return std::nullopt;
    }
    return query_and_fragment_kept() ? std::optional<NormalFormSlices>(slices) : std::nullopt;
}

}  // namespace tessik::web::detail
