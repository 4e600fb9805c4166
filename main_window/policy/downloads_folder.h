#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace tessik::main_window {

// The folder the user's desktop names for downloads, when it names one.
using DesktopDownloadsFolder = std::function<std::optional<std::filesystem::path>()>;

// Where downloads land: the desktop's folder when it names an absolute one,
// else "Downloads" in the home directory. Nothing when neither is known, or
// when the home directory is relative and would put files wherever the
// program happens to run.
std::optional<std::filesystem::path> downloads_folder(const DesktopDownloadsFolder& desktop);

}  // namespace tessik::main_window
