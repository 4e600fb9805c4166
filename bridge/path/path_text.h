#pragma once

// Path arithmetic on text, as the page's path helpers expect it: '/'
// separated, no look at the file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace tessik::bridge::path_text {

// "." and ".." segments and repeated separators folded away; a trailing
// separator kept; "" becomes ".".
std::string normalize(std::string_view path);

// The non-empty parts joined with '/' and normalised; "." when none.
std::string join(const std::vector<std::string>& parts);

// The parts taken from the right until one is absolute, on top of cwd when
// none is; normalised, without a trailing separator.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);

// Trailing separators do not count. A path without a parent (empty, or the
// root alone) is an error.
Expected<std::string> dirname(std::string_view path);

// The extension of the last part, without its dot. A part without one,
// including a hidden file's name such as ".profile", is an error.
Expected<std::string> extname(std::string_view path);

// The last part, less ext when it ends with ext and is more than ext. A
// path that ends in ".." or has no parts is an error.
Expected<std::string> basename(std::string_view path, const std::optional<std::string>& ext);

bool is_absolute(std::string_view path);

}  // namespace tessik::bridge::path_text
