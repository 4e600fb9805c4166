#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::window {

// The file name a download is stored under: what follows the last "/" of
// the proposed destination. Nothing when that is empty, "." or "..", which
// would name a folder instead of a file, or holds a NUL byte, which would
// cut the name short in every system call.
std::optional<std::string> download_file_name(std::string_view proposed_destination);

// The n-th alternative to a taken file name: "report.pdf" gives
// "report (n).pdf". The split is at the last dot, and a dot that only
// starts the name (".profile") does not begin an extension. The result is
// UTF-8: bytes that are not become U+FFFD.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

}  // namespace tessik::window
