#include "services/window_state/state_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "services/window_state/state_file_format.h"

namespace tessik::services::window_state {

Expected<WindowStateCache> read_state_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("cannot read " + path.string());
    return parse_state_file(text);
}

Status write_state_file(const std::filesystem::path& path, const WindowStateCache& cache) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return fail("cannot create " + path.parent_path().string() + ": " + error.message());
    return base::write_file_atomically(path, format_state_file(cache));
}

}  // namespace tessik::services::window_state
