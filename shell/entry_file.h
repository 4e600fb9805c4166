#pragma once

// The file operations both login-entry stores share: one small file that is
// written, read and removed whole.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/expected.h"
#include "shell/desktop.h"

namespace tessik::shell {

// Where a store finds the base folder of its entry, looked up anew for each
// call; nothing when there is no home directory to put it under.
using FolderLookup = std::function<std::optional<std::filesystem::path>()>;

}  // namespace tessik::shell

namespace tessik::shell::entry_file {

// A file that a desktop reads as text lines cannot hold a control
// character in a value without becoming a different file, nor bytes that
// are not UTF-8 without its reader refusing the value.
Status check_entry(const LoginEntry& entry);

enum class Parents { must_exist, create };

// Creates folder with mode (before the file-creation mask) when missing;
// with Parents::create its missing ancestors too, with the same mode.
Status ensure_folder(const std::filesystem::path& folder, mode_t mode, Parents parents);

Expected<bool> exists(const std::filesystem::path& path);
inline constexpr std::size_t max_entry_bytes = 64 * 1024;
// Nothing when there is no entry; an error when it is not a regular file,
// larger than max_entry_bytes or unreadable.
Expected<std::optional<std::string>> read(const std::filesystem::path& path);
// Success when there is nothing to remove.
Status remove(const std::filesystem::path& path);

}  // namespace tessik::shell::entry_file
