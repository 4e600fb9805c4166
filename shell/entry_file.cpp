#include "shell/entry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/read_file.h"
#include "base/utf8.h"

namespace tessik::shell::entry_file {

namespace {

Unexpected<Error> os_error(const std::string& what, const std::filesystem::path& path, int number) {
    return fail(what + " " + path.string() + ": " + std::strerror(number));
}

// What a value of the entry cannot hold; nothing when it can hold text.
std::optional<std::string> unfit(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return "holds a control character";
    }
    // Both entry formats are UTF-8 text, and their readers refuse a value
    // that is not: the entry would be there but never start the program.
    if (!base::is_valid_utf8(text)) return "is not UTF-8 text";
    return std::nullopt;
}

bool is_absent(int number) { return number == ENOENT || number == ENOTDIR; }

}  // namespace

Status check_entry(const LoginEntry& entry) {
    if (auto why = unfit(entry.name)) return fail("login entry name " + *why);
    if (auto why = unfit(entry.program.string())) return fail("login entry program path " + *why);
    for (const auto& argument : entry.arguments) {
        if (auto why = unfit(argument)) return fail("login entry argument " + *why);
    }
    return {};
}

Status ensure_folder(const std::filesystem::path& folder, mode_t mode, Parents parents) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) return {};
    if (parents == Parents::create && folder.has_parent_path() && folder.parent_path() != folder) {
        if (auto made = ensure_folder(folder.parent_path(), mode, parents); !made) return made;
    }
    // Another process may make it in between; that is as good.
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return os_error("cannot create folder", folder, errno);
    return {};
}

Expected<bool> exists(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return true;
    if (is_absent(errno)) return false;
    return os_error("cannot look at", path, errno);
}

Expected<std::optional<std::string>> read(const std::filesystem::path& path) {
    // A login entry is a few lines; anything much larger is not one of ours.
    return base::read_file(path, max_entry_bytes);
}

Status remove(const std::filesystem::path& path) {
    if (unlink(path.c_str()) != 0 && !is_absent(errno)) return os_error("cannot remove", path, errno);
    return {};
}

}  // namespace tessik::shell::entry_file
