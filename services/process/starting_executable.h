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
//
// When the running file was replaced (an upgrade renames the new program
// over it), the system reports its old path with " (deleted)" appended;
// the program now at that path is the one started, if it is a regular
// executable file. A file whose real name ends so is told apart by being
// the running file itself.
std::optional<std::filesystem::path> find_starting_executable(const ProcessFiles& files);

}  // namespace tessik::services
