#pragma once

#include <filesystem>
#include <string>

#include "base/expected.h"
#include "shell/platform.h"

namespace tessik::shell {

// The application's configuration folder, named after its identifier: under
// the XDG configuration home on Linux, under Application Support on macOS.
// The window state and the site permissions both live there. Fails when no
// home directory is known.
Expected<std::filesystem::path> config_folder(Platform platform, const std::string& identifier);

}  // namespace tessik::shell
