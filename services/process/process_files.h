#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/expected.h"

namespace tessik::services {

// What a restart looks at on disk before it starts anything; tests hand in
// a made-up file system.
class ProcessFiles {
public:
    virtual ~ProcessFiles() = default;

    // The running executable as the operating system reports it.
    virtual Expected<std::filesystem::path> running_executable() const = 0;
    // Whether path itself is a symbolic link, not following it; nothing when
    // its status cannot be read.
    virtual std::optional<bool> is_symlink(const std::filesystem::path& path) const = 0;
    virtual Expected<std::filesystem::path> canonical(const std::filesystem::path& path) const = 0;
    // The whole file; nothing when it cannot be read.
    virtual std::optional<std::string> read(const std::filesystem::path& path) const = 0;
    // Whether path names the very file this process runs from.
    virtual bool is_running_file(const std::filesystem::path& path) const = 0;
    // Whether path is a regular file this user may execute.
    virtual bool is_executable_file(const std::filesystem::path& path) const = 0;
};

class SystemProcessFiles final : public ProcessFiles {
public:
    Expected<std::filesystem::path> running_executable() const override;
    std::optional<bool> is_symlink(const std::filesystem::path& path) const override;
    Expected<std::filesystem::path> canonical(const std::filesystem::path& path) const override;
    std::optional<std::string> read(const std::filesystem::path& path) const override;
    bool is_running_file(const std::filesystem::path& path) const override;
    bool is_executable_file(const std::filesystem::path& path) const override;
};

}  // namespace tessik::services
