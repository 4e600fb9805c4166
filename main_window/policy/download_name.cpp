/*
 * Reduces a suggested name to a single path component and derives numbered variants of it by
 * splitting stem from extension.
 */
#include "main_window/policy/download_name.h"

#include "base/utf8.h"

namespace tessik::main_window {

std::optional<std::string> download_file_name(std::string_view suggested) {
    if (const auto slash = suggested.rfind('/'); slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
    // "/tmp/dir/" leaves an empty text here, and ".." one of dots alone; both give npos and so no
    // name.
    const auto dots = suggested.find_first_not_of('.');
    if (dots == std::string_view::npos || suggested.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(suggested.substr(dots));
}

std::string numbered_file_name(std::string_view name, std::uint64_t n) {
    const auto leading_dots = name.find_first_not_of('.');
    // For ".config.json" the search starts at 1 and finds the dot at 7, so the stem is ".config".
    const auto dot = leading_dots == std::string_view::npos ? leading_dots : name.find('.', leading_dots);
    const bool has_extension = dot != std::string_view::npos;
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    std::string numbered = base::with_utf8_replacements(stem) + " (" + std::to_string(n) + ")";
    if (has_extension) numbered += "." + base::with_utf8_replacements(name.substr(dot + 1));
    return numbered;
}

}  // namespace tessik::main_window
