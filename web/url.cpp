#include "web/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "base/utf8.h"
#include "web/url_internal.h"
#include "web/url_normal_form.h"

namespace tessik::web {
namespace detail {
namespace {

constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(int c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
int hex_value(int c) {
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

void append_percent_encoded_byte(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 0xF]};
    out.append(encoded, 3);
}

void percent_encode_byte(std::string& out, unsigned char c, PercentEncodeSet set) {
    if (in_percent_encode_set(c, set)) {
        append_percent_encoded_byte(out, c);
    } else {
        out.push_back(static_cast<char>(c));
    }
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) && is_ascii_hex_digit(input[i + 2])) {
            out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

using base::is_valid_utf8;
using base::utf8_sequence_length;

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom, kept as UTF-8:
// each invalid sequence becomes U+FFFD.
// NOTE: a whole invalid byte run is replaced byte by byte, not by maximal
// subparts; this only changes how many U+FFFD appear, and each of them is
// percent-encoded or refused alike.
std::string replace_invalid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_sequence_length(s.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_ascii_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
        return true;
    default:
        return false;
    }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}


// https://url.spec.whatwg.org/#ipv4-number-parser
// Returns the number, saturated above 2^32, or std::nullopt on failure.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    // 1. If input is the empty string, then return failure.
    if (input.empty()) return std::nullopt;
    // 2. Let R be 10.
    int radix = 10;
    // 3. If input contains at least two code points and the first two are
    //    "0X" or "0x": remove them, set R to 16.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        // 4. Otherwise, a leading "0": remove it, set R to 8.
        input.remove_prefix(1);
        radix = 8;
    }
    // 5. If input is the empty string, then return (0, true).
    if (input.empty()) return 0;
    // 6. If input contains a code point that is not a radix-R digit, return failure.
    // 7. Let output be the mathematical integer value of input in radix R.
    std::uint64_t output = 0;
    constexpr std::uint64_t kSaturated = (std::uint64_t{1} << 32) + 1;
    for (const char c : input) {
        int digit;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = hex_value(c);
        } else if (radix == 10 && is_ascii_digit(c)) {
            digit = c - '0';
        } else if (radix == 8 && c >= '0' && c <= '7') {
            digit = c - '0';
        } else {
            return std::nullopt;
        }
        output = std::min<std::uint64_t>(output * radix + digit, kSaturated);
    }
    return output;
}

// The last label of a host for the checks below: after the last ".", with
// one trailing "." left out. Labels are views, never copies.
std::string_view last_label(std::string_view input) {
    if (!input.empty() && input.back() == '.') input.remove_suffix(1);
    const std::size_t dot = input.rfind('.');
    return dot == std::string_view::npos ? input : input.substr(dot + 1);
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
    // 1-2. Strictly split input on "."; a last empty item is dropped unless
    //      it is the only one, in which case the answer is false.
    if (input.empty() || input == ".") return false;
    // 3. Let last be the last item in parts.
    const std::string_view last = last_label(input);
    // 4. If last is non-empty and contains only ASCII digits, return true.
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_ascii_digit(c); })) {
        return true;
    }
    // 5. If parsing last as an IPv4 number does not return failure, return true.
    // 6. Return false.
    return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    // 1-2. Strictly split input on "."; a last empty item is dropped when
    //      there are others.
    if (input.size() > 1 && input.back() == '.') input.remove_suffix(1);
    // 3. If parts's size is greater than 4, return failure.
    // 4-5. Parse each part as an IPv4 number.
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        if (count == 4) return std::nullopt;
        const std::size_t dot = input.find('.', start);
        const auto number = parse_ipv4_number(input.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (!number) return std::nullopt;
        numbers[count++] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // 7. If any item in numbers is greater than 255, other than the last, return failure.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // 8. If the last item in numbers is greater than or equal to
    //    256^(5 − numbers's size), return failure.
    if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    // 9-11. Let ipv4 be the last item; add each other item times 256^(3 − counter).
    std::uint64_t ipv4 = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    // 12. Return ipv4.
    return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
    char text[15];
    std::size_t length = 0;
    for (int i = 3; i >= 0; --i) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        if (byte >= 100) text[length++] = static_cast<char>('0' + byte / 100);
        if (byte >= 10) text[length++] = static_cast<char>('0' + byte / 10 % 10);
        text[length++] = static_cast<char>('0' + byte % 10);
        if (i != 0) text[length++] = '.';
    }
    return std::string(text, length);
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    // 1. Let address be a new IPv6 address whose pieces are all 0.
    std::array<std::uint16_t, 8> address{};
    // 2. Let pieceIndex be 0. 3. Let compress be null. 4. Let pointer be 0.
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto c_at = [&](std::size_t p) -> int {
        return p < input.size() ? static_cast<unsigned char>(input[p]) : kEof;
    };
    // 5. If c is U+003A (:):
    if (c_at(pointer) == ':') {
        // 1. If remaining does not start with U+003A (:), return failure.
        if (c_at(pointer + 1) != ':') return std::nullopt;
        // 2-4. Increase pointer by 2, pieceIndex by 1; set compress to pieceIndex.
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    // 6. While c is not the EOF code point:
    while (c_at(pointer) != kEof) {
        // 1. If pieceIndex is 8, return failure.
        if (piece_index == 8) return std::nullopt;
        // 2. If c is U+003A (:):
        if (c_at(pointer) == ':') {
            if (compress) return std::nullopt;
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        // 3. Let value and length be 0.
        unsigned value = 0;
        std::size_t length = 0;
        // 4. While length is less than 4 and c is an ASCII hex digit.
        while (length < 4 && is_ascii_hex_digit(c_at(pointer))) {
            value = value * 0x10 + hex_value(c_at(pointer));
            ++pointer;
            ++length;
        }
        // 5. If c is U+002E (.):
        if (c_at(pointer) == '.') {
            // 1. If length is 0, return failure.
            if (length == 0) return std::nullopt;
            // 2. Decrease pointer by length.
            pointer -= length;
            // 3. If pieceIndex is greater than 6, return failure.
            if (piece_index > 6) return std::nullopt;
            // 4. Let numbersSeen be 0.
            int numbers_seen = 0;
            // 5. While c is not the EOF code point:
            while (c_at(pointer) != kEof) {
                // 1. Let ipv4Piece be null.
                std::optional<unsigned> ipv4_piece;
                // 2. If numbersSeen is greater than 0: a "." if fewer than 4, else failure.
                if (numbers_seen > 0) {
                    if (c_at(pointer) == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                // 3. If c is not an ASCII digit, return failure.
                if (!is_ascii_digit(c_at(pointer))) return std::nullopt;
                // 4. While c is an ASCII digit:
                while (is_ascii_digit(c_at(pointer))) {
                    const unsigned number = static_cast<unsigned>(c_at(pointer) - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++pointer;
                }
                // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                // 6. Increase numbersSeen by 1.
                ++numbers_seen;
                // 7. If numbersSeen is 2 or 4, increase pieceIndex by 1.
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            // 6. If numbersSeen is not 4, return failure.
            if (numbers_seen != 4) return std::nullopt;
            // 7. Break.
            break;
        }
        // 6. Otherwise, if c is U+003A (:): increase pointer; EOF after it is failure.
        if (c_at(pointer) == ':') {
            ++pointer;
            if (c_at(pointer) == kEof) return std::nullopt;
        } else if (c_at(pointer) != kEof) {
            // 7. Otherwise, if c is not the EOF code point, return failure.
            return std::nullopt;
        }
        // 8. Set address[pieceIndex] to value. 9. Increase pieceIndex by 1.
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    // 7. If compress is non-null: move the pieces after it to the end.
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        // 8. Otherwise, if compress is null and pieceIndex is not 8, return failure.
        return std::nullopt;
    }
    // 9. Return address.
    return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // 2. Let compress be the index of the first of the longest sequences of
    //    two or more 0 pieces, if any.
    std::optional<std::size_t> compress;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j;
    }
    // 3-4. Serialise each piece in lowercase hex, with "::" for the compressed run.
    std::string output;
    bool ignore0 = false;
    for (std::size_t piece_index = 0; piece_index < 8; ++piece_index) {
        if (ignore0 && address[piece_index] == 0) continue;
        ignore0 = false;
        if (compress == piece_index) {
            output += piece_index == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char buffer[8];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, address[piece_index], 16);
        output.append(buffer, result.ptr);
        if (piece_index != 7) output.push_back(':');
    }
    return output;
}

const UIDNA* uts46() {
    // UTS #46 as the URL Standard's domain to ASCII asks for it: CheckBidi,
    // CheckJoiners, nontransitional processing; CheckHyphens, UseSTD3ASCIIRules
    // and VerifyDnsLength off (their errors are masked below).
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                      &status);
        return U_SUCCESS(status) ? idna : nullptr;
    }();
    return instance;
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    // NOTE: the standard observes that for an ASCII domain with no label
    // starting with "xn--", UTS #46 amounts to ASCII lowercasing; that path
    // avoids ICU for the common case.
    bool ascii = true;
    bool has_ace_label = false;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        const auto c = static_cast<unsigned char>(domain[i]);
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if ((i == 0 || domain[i - 1] == '.') && (c == 'x' || c == 'X') && domain.size() - i >= 4 &&
            iequals(domain.substr(i, 4), "xn--")) {
            has_ace_label = true;
        }
    }
    if (ascii && !has_ace_label) {
        result.resize(domain.size());
        std::transform(domain.begin(), domain.end(), result.begin(), ascii_lower);
    } else {
        // 1. Let result be the result of running UTS #46's ToASCII.
        const UIDNA* idna = uts46();
        if (idna == nullptr) return std::nullopt;
        if (domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
        result.resize(domain.size() * 2 + 64);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const int32_t length =
                uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), result.data(),
                                       static_cast<int32_t>(result.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                result.resize(static_cast<std::size_t>(length));
                continue;
            }
            if (U_FAILURE(status)) return std::nullopt;
            // 2. If result is a failure value, return failure. The errors
            //    that belong to CheckHyphens and VerifyDnsLength, both off,
            //    are not failures.
            constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                          UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                          UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
            if ((info.errors & ~kIgnored) != 0) return std::nullopt;
            result.resize(static_cast<std::size_t>(length));
            break;
        }
    }
    // 3. If result is the empty string, return failure.
    if (result.empty()) return std::nullopt;
    // 4. If result contains a forbidden domain code point, return failure.
    for (const char c : result) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // 5. Return result.
    return result;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::optional<std::string> parse_opaque_host(std::string_view input) {
    // 1. If input contains a forbidden host code point, return failure.
    for (const char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // 2-3. Validation errors only.
    // 4. Return the result of running UTF-8 percent-encode on input using the
    //    C0 control percent-encode set.
    std::string output;
    percent_encode_append(output, input, PercentEncodeSet::C0Control);
    return output;
}

// The first segment of a serialised path that is not opaque, and whether it
// is the only one.
std::string_view first_segment(std::string_view path) {
    if (path.empty()) return path;
    const std::size_t slash = path.find('/', 1);
    return path.substr(1, slash == std::string_view::npos ? slash : slash - 1);
}
bool has_one_segment(std::string_view path) { return !path.empty() && path.find('/', 1) == std::string_view::npos; }

}  // namespace

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_single_dot_segment(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

void percent_encode_append(std::string& out, std::string_view input, PercentEncodeSet set) {
    // Runs that need no encoding, the usual case, are copied whole.
    const std::uint8_t bit = percent_encode_set_bit(set);
    const char* run = input.data();
    const char* const end = run + input.size();
    for (const char* p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((kPercentEncodeSets[c] & bit) == 0) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        append_percent_encoded_byte(out, c);
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

bool is_special_scheme(std::string_view scheme) {
    // By length first, then with comparisons of known length: this runs on
    // every URL parsed.
    const char* const p = scheme.data();
    switch (scheme.size()) {
    case 2: return std::memcmp(p, "ws", 2) == 0;
    case 3: return std::memcmp(p, "wss", 3) == 0 || std::memcmp(p, "ftp", 3) == 0;
    case 4: return std::memcmp(p, "http", 4) == 0 || std::memcmp(p, "file", 4) == 0;
    case 5: return std::memcmp(p, "https", 5) == 0;
    default: return false;
    }
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
    // 1. If input starts with U+005B ([):
    if (!input.empty() && input.front() == '[') {
        // 1. If input does not end with U+005D (]), return failure.
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        // 2. Return the result of IPv6 parsing input with its brackets removed.
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        return "[" + serialize_ipv6(*address) + "]";
    }
    // 2. If isOpaque is true, return the result of opaque-host parsing input.
    if (is_opaque) return parse_opaque_host(input);
    // 3. Assert: input is not the empty string.
    // 4. Let domain be the result of running UTF-8 decode without BOM on the
    //    percent-decoding of input.
    std::string decoded;
    std::string_view domain = input;
    if (domain.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        domain = decoded;
    }
    if (!is_valid_utf8(domain)) {
        decoded = replace_invalid_utf8(domain);
        domain = decoded;
    }
    // 5. Let asciiDomain be the result of running domain to ASCII.
    // 6. If asciiDomain is failure, return failure.
    std::optional<std::string> ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return std::nullopt;
    // 7. If asciiDomain ends in a number, return the result of IPv4 parsing asciiDomain.
    if (ends_in_a_number(*ascii_domain)) {
        const auto address = parse_ipv4(*ascii_domain);
        if (!address) return std::nullopt;
        return serialize_ipv4(*address);
    }
    // 8. Return asciiDomain.
    return ascii_domain;
}

// A string that may be null, as the URL record's host, query and fragment
// are. Unlike std::optional<std::string>, becoming null keeps the storage,
// so that one record reused from parse to parse stops allocating.
class NullableString {
public:
    explicit operator bool() const { return m_present; }
    std::string& operator*() { return m_text; }
    const std::string& operator*() const { return m_text; }
    std::string* operator->() { return &m_text; }
    const std::string* operator->() const { return &m_text; }
    NullableString& operator=(std::string_view text) {
        m_text.assign(text);
        m_present = true;
        return *this;
    }
    void reset() {
        m_text.clear();
        m_present = false;
    }

private:
    std::string m_text;
    bool m_present = false;
};

// https://url.spec.whatwg.org/#concept-url: the record the parser's states
// build, component by component. A Url is made from it at the end.
struct UrlRecord {
    std::string scheme;
    std::string username;
    std::string password;
    NullableString host;  // serialised; "" is the empty host
    std::optional<std::uint16_t> port;
    bool has_opaque_path = false;
    // The path serialised: the opaque path as it is, or each segment after a
    // "/", so that the pathname is this string and shortening the path cuts
    // at its last "/".
    std::string path;
    NullableString query;
    NullableString fragment;

    bool includes_credentials() const { return !username.empty() || !password.empty(); }

    void clear() {
        scheme.clear();
        username.clear();
        password.clear();
        host.reset();
        port.reset();
        has_opaque_path = false;
        path.clear();
        query.reset();
        fragment.reset();
    }

    // The record of a parsed URL, for parsing relative to it.
    void assign(const Url& url);
    // https://url.spec.whatwg.org/#concept-url-serializer
    Url serialize() const;
};

// https://url.spec.whatwg.org/#concept-basic-url-parser
class UrlParser {
public:
    // https://url.spec.whatwg.org/#scheme-start-state and the states after it.
    enum class State {
        SchemeStart,                   // scheme start state
        Scheme,                        // scheme state
        NoScheme,                      // no scheme state
        SpecialRelativeOrAuthority,    // special relative or authority state
        PathOrAuthority,               // path or authority state
        Relative,                      // relative state
        RelativeSlash,                 // relative slash state
        SpecialAuthoritySlashes,       // special authority slashes state
        SpecialAuthorityIgnoreSlashes, // special authority ignore slashes state
        Authority,                     // authority state
        Host,                          // host state
        Hostname,                      // hostname state
        Port,                          // port state
        File,                          // file state
        FileSlash,                     // file slash state
        FileHost,                      // file host state
        PathStart,                     // path start state
        Path,                          // path state
        OpaquePath,                    // opaque path state
        Query,                         // query state
        Fragment,                      // fragment state
    };

    // Runs the basic URL parser. Without a state override it builds a new
    // URL into `url`, which starts cleared; with one it changes `url` in
    // place and returns false on failure.
    static bool run(std::string_view raw_input, const UrlRecord* base, UrlRecord& url,
                    std::optional<State> state_override);

    // The URL whose href is input, from where its components lie in it.
    static Url from_normal_form(std::string href, const NormalFormSlices& slices);

    static void assign(UrlRecord& record, const Url& url);
    static Url serialize(const UrlRecord& record);

private:
    static void shorten_path(UrlRecord& url);
};

void UrlRecord::assign(const Url& url) { UrlParser::assign(*this, url); }
Url UrlRecord::serialize() const { return UrlParser::serialize(*this); }

Url UrlParser::from_normal_form(std::string href, const NormalFormSlices& slices) {
    constexpr std::size_t npos = NormalFormSlices::npos;
    Url url;
    url.m_href = std::move(href);
    url.m_scheme_end = slices.scheme_end;
    // No credentials: empty ranges where they would start.
    const std::size_t authority = slices.host_start != npos ? slices.host_start : slices.path_start;
    url.m_username_start = url.m_username_end = authority;
    url.m_password_start = url.m_password_end = authority;
    url.m_has_host = slices.host_start != npos;
    url.m_host_start = url.m_has_host ? slices.host_start : slices.path_start;
    url.m_host_end = url.m_has_host ? slices.host_end : slices.path_start;
    url.m_port = slices.port;
    url.m_has_opaque_path = slices.opaque_path;
    url.m_pathname_start = slices.path_start;
    url.m_pathname_end = slices.path_end;
    url.m_has_query = slices.query_start != npos;
    url.m_query_start = url.m_has_query ? slices.query_start : slices.path_end;
    url.m_query_end = url.m_has_query ? slices.query_end : slices.path_end;
    url.m_has_fragment = slices.fragment_start != npos;
    url.m_fragment_start = url.m_has_fragment ? slices.fragment_start : url.m_href.size();
    return url;
}

void UrlParser::assign(UrlRecord& record, const Url& url) {
    record.scheme.assign(url.scheme_view());
    record.username.assign(url.username_view());
    record.password.assign(url.password_view());
    if (url.m_has_host) {
        record.host = url.hostname_view();
    } else {
        record.host.reset();
    }
    record.port = url.m_port;
    record.has_opaque_path = url.m_has_opaque_path;
    record.path.assign(url.pathname_view());
    if (url.m_has_query) {
        record.query = url.query_view();
    } else {
        record.query.reset();
    }
    if (url.m_has_fragment) {
        record.fragment = url.fragment_view();
    } else {
        record.fragment.reset();
    }
}

Url UrlParser::serialize(const UrlRecord& record) {
    Url url;
    // The output is built in one buffer, reserved once.
    std::string& output = url.m_href;
    const bool credentials = record.includes_credentials();
    output.reserve(record.scheme.size() + 1 +
                   (record.host ? 2 + record.username.size() + 1 + record.password.size() + 1 + record.host->size() + 6
                                : 2) +
                   record.path.size() + (record.query ? record.query->size() + 1 : 0) +
                   (record.fragment ? record.fragment->size() + 1 : 0));
    // 1. Let output be url's scheme and ":" concatenated.
    output += record.scheme;
    url.m_scheme_end = output.size();
    output.push_back(':');
    // 2. If url's host is non-null: "//", the credentials, the host and the port.
    if (record.host) {
        output += "//";
        url.m_username_start = url.m_username_end = output.size();
        url.m_password_start = url.m_password_end = output.size();
        if (credentials) {
            output += record.username;
            url.m_username_end = output.size();
            url.m_password_start = url.m_password_end = output.size();
            if (!record.password.empty()) {
                output.push_back(':');
                url.m_password_start = output.size();
                output += record.password;
                url.m_password_end = output.size();
            }
            output.push_back('@');
        }
        url.m_has_host = true;
        url.m_host_start = output.size();
        output += *record.host;
        url.m_host_end = output.size();
        if (record.port) {
            char port[6];
            output.push_back(':');
            output.append(port, std::to_chars(port, port + sizeof port, *record.port).ptr);
        }
    } else {
        url.m_username_start = url.m_username_end = output.size();
        url.m_password_start = url.m_password_end = output.size();
        url.m_host_start = url.m_host_end = output.size();
    }
    url.m_port = record.port;
    url.m_has_opaque_path = record.has_opaque_path;
    // 3. If url's host is null, url does not have an opaque path, url's path's
    //    size is greater than 1, and url's path[0] is the empty string, then
    //    append "/." to output.
    if (!record.host && !record.has_opaque_path && record.path.size() > 1 && record.path[0] == '/' &&
        record.path[1] == '/') {
        output += "/.";
    }
    // 4. Append the result of URL path serializing url to output.
    url.m_pathname_start = output.size();
    output += record.path;
    url.m_pathname_end = output.size();
    // 5. If url's query is non-null, append "?" and url's query.
    url.m_query_start = url.m_query_end = output.size();
    if (record.query) {
        output.push_back('?');
        url.m_has_query = true;
        url.m_query_start = output.size();
        output += *record.query;
        url.m_query_end = output.size();
    }
    // 6. If exclude fragment is false and url's fragment is non-null, append
    //    "#" and url's fragment.
    url.m_fragment_start = output.size();
    if (record.fragment) {
        output.push_back('#');
        url.m_has_fragment = true;
        url.m_fragment_start = output.size();
        output += *record.fragment;
    }
    return url;
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void UrlParser::shorten_path(UrlRecord& url) {
    // 1. Assert: url does not have an opaque path.
    // 2. Let path be url's path.
    std::string& path = url.path;
    // 3. If url's scheme is "file", path's size is 1, and path[0] is a
    //    normalized Windows drive letter, then return.
    if (has_one_segment(path) && is_normalized_windows_drive_letter(first_segment(path)) && url.scheme == "file") {
        return;
    }
    // 4. Remove path's last item, if any.
    if (!path.empty()) path.erase(path.rfind('/'));
}

bool UrlParser::run(std::string_view raw_input, const UrlRecord* base, UrlRecord& url,
                    std::optional<State> state_override) {
    // 1. If url is not given, remove any leading and trailing C0 control or
    //    space from input.
    std::string_view trimmed = raw_input;
    if (!state_override) {
        while (!trimmed.empty() && is_c0_control_or_space(trimmed.front())) trimmed.remove_prefix(1);
        while (!trimmed.empty() && is_c0_control_or_space(trimmed.back())) trimmed.remove_suffix(1);
    }
    // 2-3. Remove all ASCII tab or newline from input.
    // NOTE: the input is UTF-8 rather than code points; invalid sequences are
    // first replaced by U+FFFD, as decoding bytes would. Every decision below
    // is made on ASCII characters, and non-ASCII bytes are percent-encoded
    // byte by byte, which is what encoding their code point gives.
    std::string owned;
    std::string_view input = trimmed;
    bool has_tab_or_newline = false;
    bool ascii = true;
    for (const char c : trimmed) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
        } else if (is_ascii_tab_or_newline(c)) {
            has_tab_or_newline = true;
        }
    }
    const bool valid = ascii || is_valid_utf8(trimmed);
    if (has_tab_or_newline || !valid) {
        owned.reserve(trimmed.size());
        for (const char c : trimmed) {
            if (!is_ascii_tab_or_newline(c)) owned.push_back(c);
        }
        if (!valid) owned = replace_invalid_utf8(owned);
        input = owned;
    }
    // 4. Let state be state override if given, or scheme start state otherwise.
    State state = state_override.value_or(State::SchemeStart);
    // 6. Let buffer be the empty string.
    std::string buffer;
    // 7. Let atSignSeen, insideBrackets, and passwordTokenSeen be false.
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;
    // 8. Let pointer be a pointer for input.
    std::ptrdiff_t pointer = 0;
    const auto size = static_cast<std::ptrdiff_t>(input.size());
    const auto remaining_starts_with = [&](char expected) {
        return pointer + 1 < size && input[static_cast<std::size_t>(pointer + 1)] == expected;
    };
    const auto rest = [&]() { return input.substr(static_cast<std::size_t>(std::max<std::ptrdiff_t>(pointer, 0))); };
    // Whether url is special, kept up to date wherever its scheme changes.
    bool special_scheme = is_special_scheme(url.scheme);
    const auto special = [&]() { return special_scheme; };
    // Where the run of code points from the pointer that a state only
    // copies or encodes ends: at the first delimiter, or at a "\" in a
    // special URL.
    const auto run_end = [&](auto is_delimiter) {
        std::size_t end = static_cast<std::size_t>(pointer);
        while (end < input.size() && !is_delimiter(input[end]) && !(special_scheme && input[end] == '\\')) ++end;
        return end;
    };

    // 9. Keep running the following state machine by switching on state. If
    //    after a run pointer points to the EOF code point, go to the next
    //    step. Otherwise, increase pointer by 1 and continue.
    for (;; ++pointer) {
        const int c = pointer < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : kEof;
        switch (state) {
        case State::SchemeStart:
            // https://url.spec.whatwg.org/#scheme-start-state
            if (is_ascii_alpha(c)) {
                // 1. Append c, lowercased, to buffer, and set state to scheme state.
                buffer.push_back(ascii_lower(static_cast<char>(c)));
                state = State::Scheme;
            } else if (!state_override) {
                // 2. Otherwise, if state override is not given, set state to
                //    no scheme state and decrease pointer by 1.
                state = State::NoScheme;
                --pointer;
            } else {
                // 3. Otherwise, return failure.
                return false;
            }
            break;

        case State::Scheme:
            // https://url.spec.whatwg.org/#scheme-state
            if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
                // 1. Append c, lowercased, to buffer.
                buffer.push_back(ascii_lower(static_cast<char>(c)));
            } else if (c == ':') {
                // 2.1. If state override is given: refuse changes between
                //      special and non-special, to file with credentials or
                //      a port, and from file with an empty host.
                if (state_override) {
                    if (special() != is_special_scheme(buffer)) return true;
                    if ((url.includes_credentials() || url.port) && buffer == "file") return true;
                    if (url.scheme == "file" && url.host && url.host->empty()) return true;
                }
                // 2.2. Set url's scheme to buffer.
                url.scheme = buffer;
                special_scheme = is_special_scheme(url.scheme);
                buffer.clear();
                // 2.3. If state override is given: drop a default port, return.
                if (state_override) {
                    if (url.port && url.port == default_port(url.scheme)) url.port.reset();
                    return true;
                }
                // 2.4. Set buffer to the empty string.
                if (url.scheme == "file") {
                    // 2.5. If url's scheme is "file": set state to file state.
                    state = State::File;
                } else if (special() && base != nullptr && base->scheme == url.scheme) {
                    // 2.6. Special, with a base of the same scheme.
                    state = State::SpecialRelativeOrAuthority;
                } else if (special()) {
                    // 2.7. Otherwise, if url is special.
                    state = State::SpecialAuthoritySlashes;
                } else if (remaining_starts_with('/')) {
                    // 2.8. Otherwise, if remaining starts with "/".
                    state = State::PathOrAuthority;
                    ++pointer;
                } else {
                    // 2.9. Otherwise, set url's path to the empty string and
                    //      set state to opaque path state.
                    url.has_opaque_path = true;
                    url.path.clear();
                    state = State::OpaquePath;
                }
            } else if (!state_override) {
                // 3. Otherwise, if state override is not given: start over
                //    from the first code point in no scheme state.
                buffer.clear();
                state = State::NoScheme;
                pointer = -1;
            } else {
                // 4. Otherwise, return failure.
                return false;
            }
            break;

        case State::NoScheme:
            // https://url.spec.whatwg.org/#no-scheme-state
            // 1. If base is null, or base has an opaque path and c is not "#", failure.
            if (base == nullptr || (base->has_opaque_path && c != '#')) return false;
            if (base->has_opaque_path && c == '#') {
                // 2. Take scheme, path and query from base; fragment starts empty.
                url.scheme = base->scheme;
                special_scheme = is_special_scheme(url.scheme);
                url.has_opaque_path = true;
                url.path = base->path;
                url.query = base->query;
                url.fragment = std::string();
                state = State::Fragment;
            } else if (base->scheme != "file") {
                // 3. Otherwise, if base's scheme is not "file": relative state.
                state = State::Relative;
                --pointer;
            } else {
                // 4. Otherwise: file state.
                state = State::File;
                --pointer;
            }
            break;

        case State::SpecialRelativeOrAuthority:
            // https://url.spec.whatwg.org/#special-relative-or-authority-state
            if (c == '/' && remaining_starts_with('/')) {
                state = State::SpecialAuthorityIgnoreSlashes;
                ++pointer;
            } else {
                state = State::Relative;
                --pointer;
            }
            break;

        case State::PathOrAuthority:
            // https://url.spec.whatwg.org/#path-or-authority-state
            if (c == '/') {
                state = State::Authority;
            } else {
                state = State::Path;
                --pointer;
            }
            break;

        case State::Relative:
            // https://url.spec.whatwg.org/#relative-state
            // 1. Assert: base's scheme is not "file".
            // 2. Set url's scheme to base's scheme.
            url.scheme = base->scheme;
            special_scheme = is_special_scheme(url.scheme);
            if (c == '/') {
                // 3. If c is "/", set state to relative slash state.
                state = State::RelativeSlash;
            } else if (special() && c == '\\') {
                // 4. Otherwise, if url is special and c is "\".
                state = State::RelativeSlash;
            } else {
                // 5. Otherwise: take the authority, path and query of base.
                url.username = base->username;
                url.password = base->password;
                url.host = base->host;
                url.port = base->port;
                url.path = base->path;
                url.query = base->query;
                if (c == '?') {
                    url.query = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = std::string();
                    state = State::Fragment;
                } else if (c != kEof) {
                    url.query.reset();
                    shorten_path(url);
                    state = State::Path;
                    --pointer;
                }
            }
            break;

        case State::RelativeSlash:
            // https://url.spec.whatwg.org/#relative-slash-state
            if (special() && (c == '/' || c == '\\')) {
                state = State::SpecialAuthorityIgnoreSlashes;
            } else if (c == '/') {
                state = State::Authority;
            } else {
                url.username = base->username;
                url.password = base->password;
                url.host = base->host;
                url.port = base->port;
                state = State::Path;
                --pointer;
            }
            break;

        case State::SpecialAuthoritySlashes:
            // https://url.spec.whatwg.org/#special-authority-slashes-state
            if (c == '/' && remaining_starts_with('/')) {
                state = State::SpecialAuthorityIgnoreSlashes;
                ++pointer;
            } else {
                state = State::SpecialAuthorityIgnoreSlashes;
                --pointer;
            }
            break;

        case State::SpecialAuthorityIgnoreSlashes:
            // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
            if (c != '/' && c != '\\') {
                state = State::Authority;
                --pointer;
            }
            break;

        case State::Authority:
            // https://url.spec.whatwg.org/#authority-state
            if (c == '@') {
                // 1.2. If atSignSeen is true, prepend "%40" to buffer.
                if (at_sign_seen) buffer.insert(0, "%40");
                // 1.3. Set atSignSeen to true.
                at_sign_seen = true;
                // 1.4. For each codePoint in buffer: the first ":" starts the
                //      password; everything else is encoded with the userinfo set.
                for (const char code_point : buffer) {
                    if (code_point == ':' && !password_token_seen) {
                        password_token_seen = true;
                        continue;
                    }
                    percent_encode_byte(password_token_seen ? url.password : url.username,
                                        static_cast<unsigned char>(code_point), PercentEncodeSet::Userinfo);
                }
                // 1.5. Set buffer to the empty string.
                buffer.clear();
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                // 2.1. If atSignSeen is true and buffer is the empty string,
                //      host-missing validation error, return failure.
                if (at_sign_seen && buffer.empty()) return false;
                // 2.2. Decrease pointer by buffer's length + 1, set buffer to
                //      the empty string, and set state to host state.
                pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                buffer.clear();
                state = State::Host;
            } else {
                // 3. Otherwise, append c to buffer, and the code points up
                //    to the next one this state acts on.
                const std::size_t end = run_end([](char d) { return d == '@' || d == '/' || d == '?' || d == '#'; });
                buffer.append(cut(input, static_cast<std::size_t>(pointer), end));
                pointer = static_cast<std::ptrdiff_t>(end) - 1;
            }
            break;

        case State::Host:
        case State::Hostname:
            // https://url.spec.whatwg.org/#host-state
            if (state_override && url.scheme == "file") {
                // 1. With a state override on a file URL: file host state.
                --pointer;
                state = State::FileHost;
            } else if (c == ':' && !inside_brackets) {
                // 2.1. If buffer is the empty string, host-missing, failure.
                if (buffer.empty()) return false;
                // 2.2. If state override is given and state override is
                //      hostname state, then return failure.
                if (state_override == State::Hostname) return false;
                // 2.3-2.5. Host-parse buffer; set url's host, go to port state.
                auto host = parse_host(buffer, !special());
                if (!host) return false;
                url.host = std::move(*host);
                buffer.clear();
                state = State::Port;
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                // 3. Decrease pointer by 1, then:
                --pointer;
                // 3.1. If url is special and buffer is empty: host-missing, failure.
                if (special() && buffer.empty()) return false;
                // 3.2. With a state override, an empty buffer and credentials
                //      or a port, return failure.
                if (state_override && buffer.empty() && (url.includes_credentials() || url.port)) return false;
                // 3.3-3.4. Host-parse buffer; set url's host, go to path start state.
                auto host = parse_host(buffer, !special());
                if (!host) return false;
                url.host = std::move(*host);
                buffer.clear();
                state = State::PathStart;
                // 3.5. If state override is given, then return.
                if (state_override) return true;
            } else {
                // 4. Track brackets and append c to buffer, and the code
                //    points up to the next one this state acts on.
                std::size_t end = static_cast<std::size_t>(pointer);
                for (; end < input.size(); ++end) {
                    const char d = input[end];
                    if ((d == ':' && !inside_brackets) || d == '/' || d == '?' || d == '#' ||
                        (special_scheme && d == '\\')) {
                        break;
                    }
                    if (d == '[') inside_brackets = true;
                    if (d == ']') inside_brackets = false;
                }
                buffer.append(cut(input, static_cast<std::size_t>(pointer), end));
                pointer = static_cast<std::ptrdiff_t>(end) - 1;
            }
            break;

        case State::Port:
            // https://url.spec.whatwg.org/#port-state
            if (is_ascii_digit(c)) {
                // 1. If c is an ASCII digit, append c to buffer.
                buffer.push_back(static_cast<char>(c));
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || state_override) {
                // 2.1. If buffer is not the empty string:
                if (!buffer.empty()) {
                    // 2.1.1-2.1.2. Interpret buffer as a decimal number; above
                    //      2^16 − 1 is a failure.
                    std::uint32_t port = 0;
                    for (const char digit : buffer) {
                        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                        if (port > 65535) return false;
                    }
                    // 2.1.3. Set url's port to null if it is the scheme's default port.
                    if (default_port(url.scheme) == port) {
                        url.port.reset();
                    } else {
                        url.port = static_cast<std::uint16_t>(port);
                    }
                    // 2.1.4. Set buffer to the empty string.
                    buffer.clear();
                    // 2.1.5. If state override is given, then return.
                    if (state_override) return true;
                }
                // 2.2. If state override is given, then return failure.
                if (state_override) return false;
                // 2.3. Set state to path start state and decrease pointer by 1.
                state = State::PathStart;
                --pointer;
            } else {
                // 3. Otherwise, port-invalid validation error, return failure.
                return false;
            }
            break;

        case State::File:
            // https://url.spec.whatwg.org/#file-state
            // 1. Set url's scheme to "file". 2. Set url's host to the empty string.
            url.scheme = "file";
            special_scheme = true;
            url.host = std::string();
            if (c == '/' || c == '\\') {
                // 3. If c is "/" or "\": file slash state.
                state = State::FileSlash;
            } else if (base != nullptr && base->scheme == "file") {
                // 4. Otherwise, if base is non-null and base's scheme is "file":
                // 4.1. Take host, path and query from base.
                url.host = base->host;
                url.path = base->path;
                url.query = base->query;
                if (c == '?') {
                    url.query = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = std::string();
                    state = State::Fragment;
                } else if (c != kEof) {
                    // 4.4.1. Set url's query to null.
                    url.query.reset();
                    // 4.4.2. Shorten the path unless the rest starts with a
                    //        Windows drive letter; 4.4.3. otherwise empty it.
                    if (!starts_with_windows_drive_letter(rest())) {
                        shorten_path(url);
                    } else {
                        url.path.clear();
                    }
                    // 4.4.4. Set state to path state and decrease pointer by 1.
                    state = State::Path;
                    --pointer;
                }
            } else {
                // 5. Otherwise, path state, decrease pointer by 1.
                state = State::Path;
                --pointer;
            }
            break;

        case State::FileSlash:
            // https://url.spec.whatwg.org/#file-slash-state
            if (c == '/' || c == '\\') {
                // 1. If c is "/" or "\": file host state.
                state = State::FileHost;
            } else {
                // 2.1. If base is non-null and base's scheme is "file":
                if (base != nullptr && base->scheme == "file") {
                    // 2.1.1. Set url's host to base's host.
                    url.host = base->host;
                    // 2.1.2. Keep base's drive letter unless the rest starts with one.
                    if (!starts_with_windows_drive_letter(rest()) && !base->path.empty() &&
                        is_normalized_windows_drive_letter(first_segment(base->path))) {
                        url.path.push_back('/');
                        url.path += first_segment(base->path);
                    }
                }
                // 2.2. Set state to path state, and decrease pointer by 1.
                state = State::Path;
                --pointer;
            }
            break;

        case State::FileHost:
            // https://url.spec.whatwg.org/#file-host-state
            if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                // 1. Decrease pointer by 1 and then:
                --pointer;
                if (!state_override && is_windows_drive_letter(buffer)) {
                    // 1.1. A Windows drive letter is a path, not a host; the
                    //      buffer is kept for the path state.
                    state = State::Path;
                } else if (buffer.empty()) {
                    // 1.2. Empty host.
                    url.host = std::string();
                    if (state_override) return true;
                    state = State::PathStart;
                } else {
                    // 1.3. Host-parse buffer; "localhost" becomes the empty host.
                    auto host = parse_host(buffer, !special());
                    if (!host) return false;
                    if (*host == "localhost") host->clear();
                    url.host = std::move(*host);
                    if (state_override) return true;
                    buffer.clear();
                    state = State::PathStart;
                }
            } else {
                // 2. Otherwise, append c to buffer.
                buffer.push_back(static_cast<char>(c));
            }
            break;

        case State::PathStart:
            // https://url.spec.whatwg.org/#path-start-state
            // The path grows by about what is left of the input.
            url.path.reserve(url.path.size() + input.size() - static_cast<std::size_t>(std::min(pointer, size)) + 1);
            if (special()) {
                // 1. If url is special: path state; keep c unless it is a slash.
                state = State::Path;
                if (c != '/' && c != '\\') --pointer;
            } else if (!state_override && c == '?') {
                url.query = std::string();
                state = State::Query;
            } else if (!state_override && c == '#') {
                url.fragment = std::string();
                state = State::Fragment;
            } else if (c != kEof) {
                state = State::Path;
                if (c != '/') --pointer;
            } else if (state_override && !url.host) {
                // 5. With a state override and a null host, append the empty string.
                url.path.push_back('/');
            }
            break;

        case State::Path:
            // https://url.spec.whatwg.org/#path-state
            if (c == kEof || c == '/' || (special() && c == '\\') || (!state_override && (c == '?' || c == '#'))) {
                const bool slash = c == '/' || (special() && c == '\\');
                // Dot segments are short and start with "." or "%".
                const bool maybe_dots = !buffer.empty() && buffer.size() <= 6 && (buffer[0] == '.' || buffer[0] == '%');
                if (maybe_dots && is_double_dot_segment(buffer)) {
                    // 1.2. Double-dot: shorten the path; keep a trailing slash.
                    shorten_path(url);
                    if (!slash) url.path.push_back('/');
                } else if (maybe_dots && is_single_dot_segment(buffer)) {
                    // 1.3. A final single-dot segment leaves a trailing slash.
                    if (!slash) url.path.push_back('/');
                } else {
                    // 1.4.1. A first Windows drive letter of a file URL is normalised.
                    if (url.path.empty() && is_windows_drive_letter(buffer) && url.scheme == "file") {
                        buffer[1] = ':';
                    }
                    // 1.4.2. Append buffer to url's path.
                    url.path.push_back('/');
                    url.path += buffer;
                }
                // 1.5. Set buffer to the empty string.
                buffer.clear();
                if (c == '?') {
                    url.query = std::string();
                    state = State::Query;
                }
                if (c == '#') {
                    url.fragment = std::string();
                    state = State::Fragment;
                }
            } else {
                // 2.3. UTF-8 percent-encode c using the path percent-encode
                //      set, and with it every code point up to the segment's end.
                const std::size_t end = state_override
                                            ? run_end([](char d) { return d == '/'; })
                                            : run_end([](char d) { return d == '/' || d == '?' || d == '#'; });
                percent_encode_append(buffer, cut(input, static_cast<std::size_t>(pointer), end),
                                      PercentEncodeSet::Path);
                pointer = static_cast<std::ptrdiff_t>(end) - 1;
            }
            break;

        case State::OpaquePath:
            // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
            if (c == '?') {
                url.query = std::string();
                state = State::Query;
            } else if (c == '#') {
                url.fragment = std::string();
                state = State::Fragment;
            } else if (c != kEof) {
                // 4. UTF-8 percent-encode c using the C0 control percent-encode
                //    set, and with it every code point up to a "?" or "#".
                const std::size_t start = static_cast<std::size_t>(pointer);
                std::size_t end = input.find_first_of("?#", start);
                if (end == std::string_view::npos) end = input.size();
                percent_encode_append(url.path, cut(input, start, end), PercentEncodeSet::C0Control);
                // 3. A space right before "?" or "#" is encoded, so that the
                //    path keeps it when the query or fragment is removed.
                if (end < input.size() && input[end - 1] == ' ') {
                    url.path.pop_back();
                    url.path += "%20";
                }
                pointer = static_cast<std::ptrdiff_t>(end) - 1;
            }
            break;

        case State::Query:
            // https://url.spec.whatwg.org/#query-state
            // NOTE: the standard gathers the query in buffer and encodes it at
            // its end; encoding is byte by byte, so each run is encoded as it
            // is found, straight into the query.
            if (!state_override && c == '#') {
                // 2.4. If c is "#": fragment state.
                url.fragment = std::string();
                state = State::Fragment;
            } else if (c != kEof) {
                // 2.1-2.3, 3. Percent-encode with the (special-)query set up
                //    to a "#" or the end.
                const PercentEncodeSet set = special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
                const std::size_t start = static_cast<std::size_t>(pointer);
                std::size_t end = state_override ? input.size() : input.find('#', start);
                if (end == std::string_view::npos) end = input.size();
                url.query->reserve(url.query->size() + end - start);
                percent_encode_append(*url.query, cut(input, start, end), set);
                pointer = static_cast<std::ptrdiff_t>(end) - 1;
            }
            break;

        case State::Fragment:
            // https://url.spec.whatwg.org/#fragment-state
            // 3. UTF-8 percent-encode c using the fragment percent-encode set,
            //    and the rest of the input with it.
            if (c != kEof) {
                url.fragment->reserve(url.fragment->size() + input.size() - static_cast<std::size_t>(pointer));
                percent_encode_append(*url.fragment, cut(input, static_cast<std::size_t>(pointer), input.size()),
                                      PercentEncodeSet::Fragment);
                pointer = size - 1;
            }
            break;
        }
        if (pointer >= size) break;
    }
    return true;
}

namespace {

// Runs the parser with a state override on a dummy URL, as the URL Pattern
// canonicalisation does.
std::optional<UrlRecord> run_with_override(std::string_view value, UrlRecord url, UrlParser::State state) {
    if (!UrlParser::run(value, nullptr, url, state)) return std::nullopt;
    return url;
}

UrlRecord dummy_special_url() {
    UrlRecord url;
    url.scheme = "https";
    url.host = "dummy.invalid";
    return url;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
std::optional<std::string> canonicalize_protocol(std::string_view value) {
    // NOTE: the standard parses value + "://dummy.invalid/" and keeps the
    // scheme. The encoding callback also sees fragments of a scheme ("s" of
    // "http{s}?", "+" of "a{+b}"), which need not start with a letter, so as
    // the reference implementations do, any run of scheme code points is
    // accepted and lowercased.
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        if (!is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        result.push_back(ascii_lower(c));
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
std::string canonicalize_username(std::string_view value) {
    std::string out;
    percent_encode_append(out, value, PercentEncodeSet::Userinfo);
    return out;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
std::string canonicalize_password(std::string_view value) { return canonicalize_username(value); }

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
std::optional<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty()) return std::string();
    // NOTE: as the reference implementations do, a pattern's hostname text is
    // parsed as the host of a special URL, and text with a forbidden host
    // code point or "%" is refused rather than cut short at it.
    for (const char c : value) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c)) || c == '%') return std::nullopt;
    }
    return parse_host(value, false);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
std::optional<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') return std::nullopt;
        result.push_back(ascii_lower(c));
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
std::optional<std::string> canonicalize_port(std::string_view value) {
    // NOTE: text that is not all digits is refused outright, as the reference
    // implementations do, rather than cut at the first non-digit.
    if (value.empty()) return std::string();
    std::uint32_t port = 0;
    for (const char c : value) {
        if (!is_ascii_digit(c)) return std::nullopt;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        if (port > 65535) return std::nullopt;
    }
    return std::to_string(port);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
std::optional<std::string> canonicalize_pathname(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) return std::string();
    // 2-4. Prefix "/-" unless value starts with "/", so that a leading
    //      segment is not taken as a dot segment of its own.
    const bool leading_slash = value.front() == '/';
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    // 5-7. Parse it with path start state as the state override.
    auto url = run_with_override(modified, dummy_special_url(), UrlParser::State::PathStart);
    if (!url) return std::nullopt;
    // 8-9. The URL's path serialised, without the added prefix.
    std::string result = std::move(url->path);
    if (!leading_slash) result.erase(0, std::min<std::size_t>(2, result.size()));
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
std::optional<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    UrlRecord url;
    url.has_opaque_path = true;
    auto result = run_with_override(value, std::move(url), UrlParser::State::OpaquePath);
    if (!result) return std::nullopt;
    return std::move(result->path);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
std::optional<std::string> canonicalize_search(std::string_view value) {
    if (value.empty()) return std::string();
    // NOTE: the dummy URL is special, as in the reference implementations, so
    // that "'" is encoded as it is in the query of an http(s) URL.
    UrlRecord url = dummy_special_url();
    url.query = std::string_view();
    auto result = run_with_override(value, std::move(url), UrlParser::State::Query);
    if (!result) return std::nullopt;
    return std::move(*result->query);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
std::optional<std::string> canonicalize_hash(std::string_view value) {
    if (value.empty()) return std::string();
    UrlRecord url = dummy_special_url();
    url.fragment = std::string_view();
    auto result = run_with_override(value, std::move(url), UrlParser::State::Fragment);
    if (!result) return std::nullopt;
    return std::move(*result->fragment);
}


namespace {

// The records the parser builds into, one pair per thread, reused so that
// their storage is allocated once. Beyond a size that URLs seldom reach the
// storage is given back, so that one huge URL does not hold it for good.
struct ParseRecords {
    UrlRecord url;
    UrlRecord base;
};

constexpr std::size_t kKeptRecordStorage = 64 * 1024;

void release_if_large(std::string& s) {
    if (s.capacity() > kKeptRecordStorage) std::string().swap(s);
}

void release_if_large(UrlRecord& record) {
    release_if_large(record.username);
    release_if_large(record.password);
    release_if_large(*record.host);
    release_if_large(record.path);
    release_if_large(*record.query);
    release_if_large(*record.fragment);
}

}  // namespace

std::optional<Url> parse_step_by_step(std::string_view input, const Url* base) {
    thread_local ParseRecords records;
    UrlRecord& url = records.url;
    url.clear();
    const UrlRecord* base_record = nullptr;
    if (base != nullptr) {
        records.base.assign(*base);
        base_record = &records.base;
    }
    std::optional<Url> result;
    if (UrlParser::run(input, base_record, url, std::nullopt)) result = url.serialize();
    release_if_large(url);
    if (base != nullptr) release_if_large(records.base);
    return result;
}

}  // namespace detail

// https://url.spec.whatwg.org/#concept-url-parser
std::optional<Url> Url::parse(std::string_view input, const Url* base) {
    // Text with an authority that is in normal form or a few common
    // rewrites away from it is written out in one pass; other text already
    // in normal form (an opaque path) is only cut into its components.
    if (base == nullptr) {
        std::string href;
        if (const auto slices = detail::write_normal_form(input, href)) {
            return detail::UrlParser::from_normal_form(std::move(href), *slices);
        }
        if (const auto slices = detail::slice_normal_form(input)) {
            return detail::UrlParser::from_normal_form(std::string(input), *slices);
        }
    }
    return detail::parse_step_by_step(input, base);
}

std::optional<Url> Url::parse(std::string_view input, std::string_view base) {
    const std::optional<Url> base_url = parse(base);
    if (!base_url) return std::nullopt;
    return parse(input, &*base_url);
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const { return std::string(m_href, 0, m_scheme_end + 1); }

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host() const {
    // The port follows the host in the href, after a ":".
    if (!m_has_host) return std::string();
    return std::string(part(m_host_start, m_pathname_start));
}

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port() const { return m_port ? std::to_string(*m_port) : std::string(); }

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
    if (m_query_start == m_query_end) return std::string();
    return std::string(part(m_query_start - 1, m_query_end));
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
    if (m_fragment_start == m_href.size()) return std::string();
    return std::string(part(m_fragment_start - 1, m_href.size()));
}

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin() const {
    const std::string_view scheme = scheme_view();
    if (scheme == "blob") {
        // 1-2. The origin of the URL that the path of a blob: URL names, when
        //      that URL is http(s); otherwise opaque.
        const std::optional<Url> path_url = parse(pathname_view());
        if (path_url && (path_url->scheme_view() == "http" || path_url->scheme_view() == "https")) {
            return path_url->origin();
        }
        return Origin{};
    }
    if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss") {
        return Origin{false, std::string(scheme), std::string(hostname_view()), m_port};
    }
    // "file" is left to the implementation: an opaque origin, as browsers do.
    return Origin{};
}

// https://html.spec.whatwg.org/multipage/browsers.html#same-origin
bool Origin::same_origin(const Origin& other) const {
    if (opaque || other.opaque) return false;
    return scheme == other.scheme && host == other.host && port == other.port;
}

// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Origin::serialize() const {
    if (opaque) return "null";
    std::string result = scheme + "://" + host;
    if (port) result += ":" + std::to_string(*port);
    return result;
}

}  // namespace tessik::web
