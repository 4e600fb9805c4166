#include "services/process/starting_executable.h"

#include <string_view>

namespace tessik::services {

namespace {

// What Linux appends to the path of a running file that was unlinked.
constexpr std::string_view deleted_suffix = " (deleted)";

// The path a replaced program was started from, or nothing when the running
// file is still where the system says.
std::optional<std::filesystem::path> replaced_program_path(const std::filesystem::path& running,
                                                           const ProcessFiles& files) {
    const std::string& text = running.native();
    if (!text.ends_with(deleted_suffix) || files.is_running_file(running)) return std::nullopt;
    return std::filesystem::path(text.substr(0, text.size() - deleted_suffix.size()));
}

}  // namespace

std::optional<std::filesystem::path> find_starting_executable(const ProcessFiles& files) {
    auto running = files.running_executable();
    if (!running) return std::nullopt;
    auto program = *running;
    if (auto replaced = replaced_program_path(*running, files)) {
        if (!files.is_executable_file(*replaced)) return std::nullopt;
        program = std::move(*replaced);
    }
    for (auto path = program;; path = path.parent_path()) {
        if (files.is_symlink(path).value_or(false)) return std::nullopt;
        if (!path.has_relative_path()) break;
    }
    auto canonical = files.canonical(program);
    if (!canonical) return std::nullopt;
    return std::move(*canonical);
}

}  // namespace tessik::services
