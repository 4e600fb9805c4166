#pragma once

#include <filesystem>
#include <string_view>

#include "base/expected.h"

namespace tessik::base {

// Replaces path with contents so that a reader sees either the old file or
// the whole new one, never a part: the text goes to a temporary file in the
// same folder, is flushed to disk, then renamed over path. A new file gets
// 0666 before the process's file-creation mask. On failure the old file is
// untouched and no temporary file is left behind.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace tessik::base
