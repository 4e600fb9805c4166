#pragma once

// Reads a small file whole without ever waiting on it: a FIFO, a device or a
// folder put where a file is expected gives an error at once instead of a
// blocked thread or an exception. Every failure is a value.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/expected.h"

namespace tessik::base {

// The contents of path; nothing when there is no such file (or a part of
// its folder is missing), an error when it is not a regular file, holds
// more than max_bytes or cannot be read.
Expected<std::optional<std::string>> read_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace tessik::base
