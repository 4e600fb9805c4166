#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "services/opener/base_directories.h"
#include "services/opener/opener_scope.h"

namespace tessik::services::opener {

// The pattern as a glob over whole paths: a leading "$NAME" up to the first
// "/" becomes that folder, made canonical and escaped so that its own
// characters match only themselves. Nothing when the name stands for no
// folder here.
std::optional<std::string> resolve_path_pattern(std::string_view pattern, const BaseDirectories& folders);

// Whether the path may be opened with the program (nothing: the default
// application), and if so the path to open. The path is made canonical
// first, so that ".." or a link cannot lead a matching path elsewhere, and
// that canonical path is what gets opened. A deny pattern that matches wins,
// and one whose folder cannot be named refuses everything. Otherwise one
// allow entry must match both the path and the program. Refused with
// "Not allowed to open path <path>[ with <program>]", the path as given.
Expected<std::filesystem::path> check_path(const OpenerScope& scope, const std::string& path,
                                           const std::optional<std::string>& program,
                                           const BaseDirectories& folders);

}  // namespace tessik::services::opener
