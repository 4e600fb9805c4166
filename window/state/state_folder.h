#pragma once

#include <filesystem>
#include <string>

#include "base/expected.h"

namespace tessik::window {

// Where the state file lives differs by desktop: the XDG configuration home
// on Linux, the Application Support folder on macOS.
enum class StateFolderProfile { Linux, MacOS };

// The application's configuration folder, named after its identifier.
// Fails when no home directory is known.
Expected<std::filesystem::path> state_folder(StateFolderProfile profile, const std::string& identifier);

}  // namespace tessik::window
