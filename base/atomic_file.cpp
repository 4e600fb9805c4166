#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/read_file.h"

namespace tessik::base {

namespace {

// A temporary file is named after its file, this infix and the six random
// letters and digits mkstemp puts in place of XXXXXX.
constexpr std::string_view temporary_infix = ".tmp-";
constexpr std::size_t random_length = 6;

Error os_error(const std::string& what, const std::filesystem::path& path) {
    return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// Read without changing it: setting and restoring the mask would race with
// other threads creating files.
mode_t current_umask() {
    if (auto status = read_file("/proc/self/status", 64 * 1024); status && *status) {
        constexpr std::string_view key = "\nUmask:";
        if (auto at = (*status)->find(key); at != std::string::npos) {
            return static_cast<mode_t>(std::stoul((*status)->substr(at + key.size()), nullptr, 8));
        }
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// What a plain create would give, or what the file being replaced has, so
// that a user's chmod survives the next save.
mode_t mode_for(const std::filesystem::path& path) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    return 0666 & ~current_umask();
}

// Without this the rename may not survive a power cut, leaving the old file
// or, on some file systems, none. A file system that cannot flush folders
// says so with EINVAL; there is nothing more to do then.
Status flush_folder(const std::filesystem::path& path) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return unexpected(os_error("cannot open the folder of", path));
    if (fsync(fd) != 0 && errno != EINVAL) {
        Error error = os_error("cannot flush the folder of", path);
        close(fd);
        return unexpected(error);
    }
    close(fd);
    return {};
}

bool is_temporary_of(std::string_view candidate, std::string_view name) {
    const std::size_t prefix = name.size() + temporary_infix.size();
    if (candidate.size() != prefix + random_length) return false;
    if (!candidate.starts_with(name) || candidate.substr(name.size(), temporary_infix.size()) != temporary_infix) {
        return false;
    }
    const auto random = candidate.substr(prefix);
    return std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
    return write_file_atomically(path, contents, mode_for(path));
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
    // The rename would replace a FIFO, a socket or a device someone put
    // there; those are theirs, not a file of ours to overwrite.
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return fail(path.string() + " is not a regular file; it is left as it is");
    }
    std::string temporary = path.string() + std::string(temporary_infix) + std::string(random_length, 'X');
    // Close-on-exec, as every descriptor of the program: a program started
    // meanwhile must not inherit the file or its lock.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return unexpected(os_error("cannot create a temporary file for", path));
    // Held until the file is renamed and closed: a start that cleans up
    // after crashed writers leaves a locked file alone.
    flock(fd, LOCK_EX);
    // mkstemp makes 0600; fchmod is not subject to the mask.
    fchmod(fd, mode);

    auto abandon = [&](const std::string& what) {
        Error error = os_error(what, path);
        close(fd);
        unlink(temporary.c_str());
        return unexpected(error);
    };

    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (fsync(fd) != 0) return abandon("cannot flush");
    if (rename(temporary.c_str(), path.c_str()) != 0) return abandon("cannot replace");
    // Its contents are on disk already; closing only gives up the lock.
    close(fd);
    return flush_folder(path);
}

void remove_stale_temporary_files(const std::filesystem::path& path) {
    std::error_code error;
    const auto name = path.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        if (!is_temporary_of(entry.path().filename().string(), name)) continue;
        // O_NOFOLLOW and the type check: only a file of ours is ours to remove.
        int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // Unlocked means its writer is gone; the same inode under the name
        // means it is still the file that was found.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(entry.path().c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev) {
            unlink(entry.path().c_str());
        }
        close(fd);
    }
}

}  // namespace tessik::base
