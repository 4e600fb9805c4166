#include "services/process/process_files.h"

#include <sys/stat.h>

#include <system_error>

#include "base/read_file.h"
#include "base/running_executable.h"

namespace tessik::services {

Expected<std::filesystem::path> SystemProcessFiles::running_executable() const { return base::running_executable(); }

std::optional<bool> SystemProcessFiles::is_symlink(const std::filesystem::path& path) const {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return S_ISLNK(info.st_mode);
}

Expected<std::filesystem::path> SystemProcessFiles::canonical(const std::filesystem::path& path) const {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    if (error) return fail("cannot resolve " + path.string() + ": " + error.message());
    return canonical;
}

std::optional<std::string> SystemProcessFiles::read(const std::filesystem::path& path) const {
    // An Info.plist is a few kilobytes.
    auto text = base::read_file(path, 1024 * 1024);
    if (!text) return std::nullopt;
    return *text;
}

}  // namespace tessik::services
