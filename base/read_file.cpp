#include "base/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessik::base {

namespace {

Unexpected<Error> os_error(const std::filesystem::path& path, int number) {
    return fail("cannot read " + path.string() + ": " + std::strerror(number));
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

Unexpected<Error> too_large(const std::filesystem::path& path, std::size_t max_bytes) {
    return fail(path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
}

}  // namespace

Expected<std::optional<std::string>> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer that may never come. It changes nothing for a regular file.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
        return os_error(path, errno);
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return os_error(path, errno);
    if (!S_ISREG(info.st_mode)) return fail(path.string() + " is not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large(path, max_bytes);

    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return os_error(path, errno);
        if (got == 0) break;
        // The file may have grown since fstat.
        if (text.size() + static_cast<std::size_t>(got) > max_bytes) return too_large(path, max_bytes);
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::optional<std::string>{std::move(text)};
}

}  // namespace tessik::base
