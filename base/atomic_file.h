#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "base/expected.h"

namespace tessik::base {

// Replaces path with contents so that a reader sees either the old file or
// the whole new one, never a part, also after a crash or power cut: the text
// goes to a temporary file in the same folder, is flushed to disk, renamed
// over path, and the folder is flushed too. The file keeps the permissions
// of the one it replaces; a new one gets 0666 before the process's
// file-creation mask. On failure the old file is untouched and no temporary
// file is left behind.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents);

// The same, for a file that must have exactly mode whatever the
// file-creation mask and whatever the file it replaces had: one that
// another program acts on, where a mode left writable by others would let
// them choose what it does.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents, mode_t mode);

// Removes the temporary files that write_file_atomically left next to path
// when the process died while writing. A write going on meanwhile, in this
// process or another, keeps its file.
void remove_stale_temporary_files(const std::filesystem::path& path);

}  // namespace tessik::base
