#pragma once

// The folders a path pattern may start from, written "$HOME", "$APPDATA"
// and so on, as this desktop places them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace tessik::services::opener {

// The folder a variable name (without "$") stands for; nothing for a name
// it does not know or a folder this machine cannot name.
using BaseDirectories = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

// HOME, CONFIG, DATA, LOCALDATA, TEMP, and the application's own folders
// under them, APPCONFIG, APPDATA and APPLOCALDATA, named by identifier: the
// XDG folders on Linux, Application Support on macOS.
BaseDirectories standard_base_directories(shell::Platform platform, std::string identifier);

}  // namespace tessik::services::opener
