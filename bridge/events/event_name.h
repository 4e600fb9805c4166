#pragma once

// Event names travel into page scripts as single-quoted script strings, so
// the character rule is what keeps them from breaking out: every emit,
// from the page or from the host, passes through it.

#include <string_view>

#include "base/expected.h"

namespace tessik::bridge {

// ASCII letters and digits, '-', '/', ':' and '_'; otherwise the error
// "only alphanumeric, '-', '/', ':', '_' permitted for event names: {name}".
Status validate_event_name(std::string_view name);

}  // namespace tessik::bridge
