#pragma once

#include <filesystem>

#include "base/expected.h"

namespace tessik::base {

// The path of this process's executable as the operating system reports
// it, before any canonicalisation.
Expected<std::filesystem::path> running_executable();

}  // namespace tessik::base
