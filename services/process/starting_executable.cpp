#include "services/process/starting_executable.h"

namespace tessik::services {

std::optional<std::filesystem::path> find_starting_executable(const ProcessFiles& files) {
    auto running = files.running_executable();
    if (!running) return std::nullopt;
    for (auto path = *running;; path = path.parent_path()) {
        if (files.is_symlink(path).value_or(false)) return std::nullopt;
        if (!path.has_relative_path()) break;
    }
    auto canonical = files.canonical(*running);
    if (!canonical) return std::nullopt;
    return std::move(*canonical);
}

}  // namespace tessik::services
