#pragma once

#include <filesystem>
#include <optional>

#include "services/process/process_files.h"

namespace tessik::services {

// The executable a restart starts: the running one, made canonical. There
// is none when the system cannot say which it is, or when the path or any
// folder above it is a symbolic link: a link can be pointed elsewhere
// while the program runs, and a restart must not start whatever it points
// at by then. An entry whose status cannot be read is passed over.
std::optional<std::filesystem::path> find_starting_executable(const ProcessFiles& files);

}  // namespace tessik::services
