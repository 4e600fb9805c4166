#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::main_window {

// The file name a download is stored under: what follows the last "/" of
// the suggested name, so that no suggestion can lead out of the downloads
// folder, without the dots it starts with, so that no download is hidden
// or lands on a dot file a shell or program reads (".bash_aliases" when the
// downloads folder is the home folder). Nothing when no name is left or the
// name holds a NUL byte, which would cut it short in every system call:
// such a download is not stored.
std::optional<std::string> download_file_name(std::string_view suggested);

// The n-th alternative to a taken file name, numbered as the web view
// numbers its proposals: "report.pdf" gives "report (n).pdf" and
// "archive.tar.gz" "archive (n).tar.gz", the extension beginning at the
// first dot. Dots that start the name belong to it (".profile (n)",
// ".config (n).json"). The result is UTF-8: bytes that are not become
// U+FFFD.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

}  // namespace tessik::main_window
