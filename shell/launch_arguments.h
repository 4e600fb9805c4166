#pragma once

// Which command-line arguments are URLs handed to the program. The desktop
// starts the program with a URL of its scheme as an argument ("tessik
// app.tessik://item/1"); such an argument is a URL to open, every other
// argument stays an ordinary one.

#include <string>
#include <string_view>
#include <vector>

namespace tessik::shell {

// Whether text is a URL of one of schemes: it starts with one of them,
// compared without case as URL schemes are, followed by ':'.
bool is_url_of(std::string_view text, const std::vector<std::string>& schemes);

struct LaunchArguments {
    std::vector<std::string> urls;
    std::vector<std::string> ordinary;
};

// Splits arguments (without the program path) in their order.
LaunchArguments split_launch_arguments(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& schemes);

}  // namespace tessik::shell
