#include "main_window/policy/downloads_folder.h"

#include "base/home_dir.h"

namespace tessik::main_window {

namespace fs = std::filesystem;

namespace {

// "/home/u", "/home/u/", "/home/u/." and "/home/u/x/.." are one folder.
fs::path without_trailing_separator(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

bool is_home(const fs::path& folder, const std::optional<fs::path>& home) {
    if (!home) return false;
    if (without_trailing_separator(folder) == without_trailing_separator(*home)) return true;
    // The same folder by another way, through a symbolic link; a folder
    // that cannot be looked at is taken at its word.
    std::error_code failure;
    return fs::equivalent(folder, *home, failure) && !failure;
}

}  // namespace

std::optional<fs::path> downloads_folder(const DesktopDownloadsFolder& desktop) {
    const auto home = base::home_dir();
    if (desktop) {
        if (auto folder = desktop(); folder && folder->is_absolute() && !is_home(*folder, home)) return folder;
    }
    if (!home || !home->is_absolute()) return std::nullopt;
    return *home / "Downloads";
}

}  // namespace tessik::main_window
