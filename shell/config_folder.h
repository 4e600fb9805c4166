#pragma once

#include <filesystem>
#include <string>

#include "base/expected.h"
#include "shell/platform.h"

namespace tessik::shell {

// The folder that holds each application's configuration folder: the XDG
// configuration home on Linux, ~/Library/Application Support on macOS.
// Fails when no home directory is known.
Expected<std::filesystem::path> config_home(Platform platform);

// The application's configuration folder, named after its identifier, in
// config_home. The window state and the site permissions both live there.
Expected<std::filesystem::path> config_folder(Platform platform, const std::string& identifier);

}  // namespace tessik::shell
