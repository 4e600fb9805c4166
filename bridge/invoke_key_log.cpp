/*
 * Compares invoke keys and words the warning for a mismatch. The line gives the received key's
 * full length but shows its content only through the escaping function.
 */
#include "bridge/invoke_key_log.h"

#include <string>

namespace tessik::bridge {

LogSink warning_sink() {
    return [](const std::string& line) { base::program_log().write(base::LogLevel::Warning, line); };
}

std::string escape_received_key(std::string_view key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = key.size() < logged_key_length ? key.size() : logged_key_length;
    for (std::size_t i = 0; i < shown; ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        // A raw backslash could pass for an escape, and a raw quote would seem to end the quoted
        // key.
        if (c >= 0x20 && c <= 0x7e && c != '\\' && c != '"') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            // High four bits first, so a newline becomes \x0a.
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xf]);
        }
    }
    if (shown < key.size()) out += "...";
    return out;
}

std::string key_mismatch_line(std::string_view received_key) {
    return "dropped a page request with a wrong invoke key (received " + std::to_string(received_key.size()) +
           " bytes: \"" + escape_received_key(received_key) + "\")";
}

bool keys_match(std::string_view expected, std::string_view received) {
    // Records a length difference up front, since the loop runs over the expected length and would
    // miss extra bytes.
    unsigned char difference = expected.size() == received.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char other = i < received.size() ? static_cast<unsigned char>(received[i]) : 0;
        difference |= static_cast<unsigned char>(expected[i]) ^ other;
    }
    return difference == 0;
}

}  // namespace tessik::bridge
