#pragma once

#include <filesystem>
#include <optional>

namespace tessik::base {

// HOME when it is set and not empty, otherwise the current user's home in
// the user database; nothing when neither is known.
std::optional<std::filesystem::path> home_dir();

// The XDG base folders, each falling back to its default under the home
// directory when the variable is unset, empty or not absolute.
std::optional<std::filesystem::path> xdg_config_home();
std::optional<std::filesystem::path> xdg_data_home();

}  // namespace tessik::base
