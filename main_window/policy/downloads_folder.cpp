#include "main_window/policy/downloads_folder.h"

#include "base/home_dir.h"

namespace tessik::main_window {

std::optional<std::filesystem::path> downloads_folder(const DesktopDownloadsFolder& desktop) {
    if (desktop) {
        if (auto folder = desktop(); folder && folder->is_absolute()) return folder;
    }
    auto home = base::home_dir();
    if (!home || !home->is_absolute()) return std::nullopt;
    return *home / "Downloads";
}

}  // namespace tessik::main_window
