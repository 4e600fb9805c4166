#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::main_window {

// The file name a download is stored under: what follows the last "/" of
// the suggested name, so that no suggestion can lead out of the downloads
// folder. Nothing when that is empty, "." or "..", which would name a
// folder instead of a file, or holds a NUL byte, which would cut the name
// short in every system call.
std::optional<std::string> download_file_name(std::string_view suggested);

// The web view drops the leading dots of the name it suggests, so an
// attachment called ".profile" arrives as "profile". When the name the
// server sent is the suggested one with leading dots (and perhaps trailing
// dots or white space, which the web view drops too), the dots go back in
// front. Otherwise the suggested name stands. Only the last path component
// of the sent name counts.
std::string with_sent_leading_dots(std::string_view suggested, std::string_view sent);

// The n-th alternative to a taken file name, numbered as the web view
// numbers its proposals: "report.pdf" gives "report (n).pdf" and
// "archive.tar.gz" "archive (n).tar.gz", the extension beginning at the
// first dot. Dots that start the name belong to it (".profile (n)",
// ".config (n).json"). The result is UTF-8: bytes that are not become
// U+FFFD.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

}  // namespace tessik::main_window
