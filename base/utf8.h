#pragma once

// UTF-8 checks for text that leaves the program as text: a reader of it may
// refuse, or replace, bytes that are not UTF-8. Inline, as URL parsing runs
// them over every input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessik::base {

// The length of the valid UTF-8 sequence at the start of s, or 0: overlong
// forms, surrogates and code points past U+10FFFF are not valid.
inline std::size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t length;
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    std::uint32_t cp = b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

inline bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_sequence_length(s.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// s with every ill-formed part replaced by U+FFFD, as a browser decodes
// UTF-8 (the Encoding Standard's decoder): one replacement for each
// maximal part of a sequence that could have been valid, and one for each
// other byte. A cut-short "\xe2\x82" is one U+FFFD; "\xff\xff" is two.
inline std::string with_utf8_replacements(std::string_view s) {
    constexpr std::string_view replacement = "\xef\xbf\xbd";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = utf8_sequence_length(s.substr(i)); n != 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        // The bytes after the lead that a valid sequence could still have
        // continued with; the byte that broke it off starts anew.
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t needed = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        }
        std::size_t taken = 1;
        while (taken <= needed && i + taken < s.size()) {
            const auto b = static_cast<unsigned char>(s[i + taken]);
            if (b < lower || b > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++taken;
        }
        out.append(replacement);
        i += taken;
    }
    return out;
}

}  // namespace tessik::base
