#pragma once

#include <filesystem>
#include <optional>

namespace tessik::shell {

// The folder the user's desktop names for downloads (xdg-user-dirs on Linux),
// when it names one.
std::optional<std::filesystem::path> user_download_dir();

}  // namespace tessik::shell
