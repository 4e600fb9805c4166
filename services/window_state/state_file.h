#pragma once

#include <filesystem>

#include "base/expected.h"
#include "services/window_state/window_state_record.h"

namespace tessik::services::window_state {

// Any failure (missing, unreadable, invalid) gives an error and no records.
Expected<WindowStateCache> read_state_file(const std::filesystem::path& path);

// Creates the missing folders (0777 before the mask) and replaces the file
// as a whole, so a failure or a crash while writing leaves the previous file
// as it was.
Status write_state_file(const std::filesystem::path& path, const WindowStateCache& cache);

}  // namespace tessik::services::window_state
