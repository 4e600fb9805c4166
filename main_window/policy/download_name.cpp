#include "main_window/policy/download_name.h"

namespace tessik::main_window {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Encoding
// Standard's UTF-8 decoder does: https://encoding.spec.whatwg.org/#utf-8-decoder
std::string valid_utf8(std::string_view bytes) {
    std::string text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        }
        std::size_t seen = 1;
        while (length != 0 && seen < length && i + seen < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + seen]);
            if (next < lower || next > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++seen;
        }
        if (length != 0 && seen == length) {
            text.append(bytes.substr(i, length));
        } else {
            text += replacement_character;
        }
        i += seen;
    }
    return text;
}

}  // namespace

std::optional<std::string> download_file_name(std::string_view suggested) {
    const auto slash = suggested.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name);
}

std::string with_sent_leading_dots(std::string_view suggested, std::string_view sent) {
    if (const auto slash = sent.rfind('/'); slash != std::string_view::npos) sent.remove_prefix(slash + 1);
    const auto dots = sent.find_first_not_of('.');
    if (dots == 0 || dots == std::string_view::npos) return std::string(suggested);
    std::string_view rest = sent.substr(dots);
    const auto kept = rest.find_last_not_of(". \t\n\v\f\r");
    rest = rest.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
    if (rest != suggested) return std::string(suggested);
    return std::string(sent.substr(0, dots)) + std::string(suggested);
}

std::string numbered_file_name(std::string_view name, std::uint64_t n) {
    const auto leading_dots = name.find_first_not_of('.');
    const auto dot = leading_dots == std::string_view::npos ? leading_dots : name.find('.', leading_dots);
    const bool has_extension = dot != std::string_view::npos;
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    std::string numbered = valid_utf8(stem) + " (" + std::to_string(n) + ")";
    if (has_extension) numbered += "." + valid_utf8(name.substr(dot + 1));
    return numbered;
}

}  // namespace tessik::main_window
