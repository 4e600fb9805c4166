#include "main_window/policy/download_name.h"

#include "base/utf8.h"

namespace tessik::main_window {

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
    std::string numbered = base::with_utf8_replacements(stem) + " (" + std::to_string(n) + ")";
    if (has_extension) numbered += "." + base::with_utf8_replacements(name.substr(dot + 1));
    return numbered;
}

}  // namespace tessik::main_window
