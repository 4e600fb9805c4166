/*
 * Turns the cache into text and saves it, making the folder first. A folder that already exists is
 * no error; a failure there returns before the state file is touched.
 */
#include "services/window_state/state_file.h"

#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "services/window_state/state_file_format.h"

namespace tessik::services::window_state {

Status write_state_file(const std::filesystem::path& path, const WindowStateCache& cache) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return fail("cannot create " + path.parent_path().string() + ": " + error.message());
    return base::write_file_atomically(path, format_state_file(cache));
}

}  // namespace tessik::services::window_state
