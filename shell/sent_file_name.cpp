/*
 * Picks a download's file name from what its response carried. The disposition's name is taken as
 * it stands; the path's last segment is percent-decoded, and a decoding that fails ends as an
 * empty name.
 */
#include "shell/sent_file_name.h"

#include "base/hex.h"

namespace tessik::shell {

namespace {

// Decoded as GLib's g_uri_unescape_string decodes with "/" forbidden, which
// the name was read with before.
std::optional<std::string> unescaped_segment(std::string_view escaped) {
    std::string text;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            text += escaped[i];
            continue;
        }
        // Both digits must lie inside the segment: "a%2" fails at i = 1, since 1 + 2 is not below
        // 3.
        const int high = i + 2 < escaped.size() ? base::hex_digit_value(escaped[i + 1]) : -1;
        const int low = i + 2 < escaped.size() ? base::hex_digit_value(escaped[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        const char c = static_cast<char>(high * 16 + low);
        if (c == '/' || c == '\0') return std::nullopt;
        text += c;
        i += 2;
    }
    return text;
}

}  // namespace

std::string sent_file_name(std::string_view disposition_name, std::optional<std::string_view> address_path) {
    if (!disposition_name.empty()) return std::string(disposition_name);
    if (!address_path) return {};
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the segment.
    const std::string_view segment = address_path->substr(address_path->rfind('/') + 1);
    return unescaped_segment(segment).value_or("");
}

}  // namespace tessik::shell
