/*
 * Sorts command-line arguments by the text before their first colon: those whose scheme is on the
 * given list become URLs, the rest stay ordinary.
 */
#include "shell/launch_arguments.h"

#include <algorithm>
#include <cctype>

namespace tessik::shell {

namespace {

bool same_without_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool is_url_of(std::string_view text, const std::vector<std::string>& schemes) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const auto scheme = text.substr(0, colon);
    // An empty entry in schemes is passed over; otherwise ":8080", with nothing before its colon,
    // would count as a URL.
    return std::any_of(schemes.begin(), schemes.end(),
                       [&](const std::string& accepted) { return !accepted.empty() && same_without_case(scheme, accepted); });
}

LaunchArguments split_launch_arguments(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& schemes) {
    LaunchArguments split;
    for (const auto& argument : arguments) {
        (is_url_of(argument, schemes) ? split.urls : split.ordinary).push_back(argument);
    }
    return split;
}

}  // namespace tessik::shell
