#pragma once

#include <cstddef>
#include <filesystem>

#include "base/expected.h"
#include "services/window_state/window_state_record.h"

namespace tessik::services::window_state {

// Far more than the records of every window the program could have.
inline constexpr std::size_t max_state_file_bytes = 1024 * 1024;

// Creates the missing folders (0777 before the mask) and replaces the file
// as a whole, so a failure or a crash while writing leaves the previous file
// as it was.
Status write_state_file(const std::filesystem::path& path, const WindowStateCache& cache);

}  // namespace tessik::services::window_state
