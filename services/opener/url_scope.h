#pragma once

#include <optional>
#include <string>

#include "base/expected.h"
#include "services/opener/opener_scope.h"

namespace tessik::services::opener {

// Whether the URL may be opened with the program (nothing: the default
// handler). A matching deny entry wins; otherwise an allow entry must match,
// glob and program rule alike, so a scope without URL entries allows
// nothing. Refused with "Not allowed to open url <url>[ with <program>]".
Status check_url(const OpenerScope& scope, const std::string& url, const std::optional<std::string>& program);

}  // namespace tessik::services::opener
