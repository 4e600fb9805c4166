#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace tessik::main_window {

// The folder the user's desktop names for downloads, when it names one.
using DesktopDownloadsFolder = std::function<std::optional<std::filesystem::path>()>;

// Where downloads land: the desktop's folder when it names an absolute one
// other than the home directory itself, else "Downloads" in the home
// directory. The desktop names the home directory once its Downloads folder
// is gone (xdg-user-dirs-update writes "$HOME/"), and files landing among
// the dot files there could change how the user's shell and programs run. Nothing when neither is known, or
// when the home directory is relative and would put files wherever the
// program happens to run.
std::optional<std::filesystem::path> downloads_folder(const DesktopDownloadsFolder& desktop);

}  // namespace tessik::main_window
