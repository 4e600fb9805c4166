#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace tessik::base {

namespace {

Error os_error(const std::string& what, const std::filesystem::path& path) {
    return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// Read without changing it: setting and restoring the mask would race with
// other threads creating files.
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
    std::string temporary = path.string() + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return unexpected(os_error("cannot create a temporary file for", path));

    // mkstemp makes 0600; give the file what a plain create would.
    fchmod(fd, 0666 & ~current_umask());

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
    if (close(fd) != 0) {
        Error error = os_error("cannot close", path);
        unlink(temporary.c_str());
        return unexpected(error);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        Error error = os_error("cannot replace", path);
        unlink(temporary.c_str());
        return unexpected(error);
    }
    return {};
}

}  // namespace tessik::base
