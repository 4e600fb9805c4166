#pragma once

// The file name a download's response gives, before the web view tidies it
// up for its suggestion; the download policy puts back what the tidying
// lost (see window/policy/download_name.h).

#include <optional>
#include <string>
#include <string_view>

namespace tessik::shell {

// disposition_name: the filename parameter of the response's
// Content-Disposition as the HTTP library decoded it, empty when there is
// none. address_path: the path of the response's address, still
// percent-encoded; nothing when the response has no address that parses.
// The name is the disposition's, else the last segment of the path,
// decoded; empty when neither gives one. A segment whose escapes are broken,
// or stand for a NUL or a slash, gives none: it would name something else.
std::string sent_file_name(std::string_view disposition_name, std::optional<std::string_view> address_path);

}  // namespace tessik::shell
