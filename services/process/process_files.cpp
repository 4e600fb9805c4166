/*
 * Answers a restart's questions about the disk straight from the operating system, keeping nothing
 * between calls, so an answer holds only for the moment it was given. The link check looks at the
 * entry itself, while the running-file and executable checks follow links to what they lead to.
 */
#include "services/process/process_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/read_file.h"
#include "base/running_executable.h"

namespace tessik::services {

Expected<std::filesystem::path> SystemProcessFiles::running_executable() const { return base::running_executable(); }

std::optional<bool> SystemProcessFiles::is_symlink(const std::filesystem::path& path) const {
    struct stat info {};
    // With stat in its place the link would be followed, and S_ISLNK could not be true.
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

bool SystemProcessFiles::is_running_file(const std::filesystem::path& path) const {
    // The kernel's link leads to the running file even once no name on
    // disk does.
    struct stat running {};
    struct stat named {};
    if (stat("/proc/self/exe", &running) != 0 || stat(path.c_str(), &named) != 0) return false;
    // An inode number is unique only within one device, so both must match.
    return running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

bool SystemProcessFiles::is_executable_file(const std::filesystem::path& path) const {
    struct stat info {};
    // Folders usually carry the execute bit too, so access alone would accept them.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace tessik::services
