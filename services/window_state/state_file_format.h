#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "services/window_state/window_state_record.h"

namespace tessik::services::window_state {

// Reads the whole state file or nothing: the top level is one object of
// records by label; a record is an object with all ten fields (other members
// are skipped, a field given twice is an error) or an array of exactly the
// ten values in field order. A later label replaces an earlier one, but both
// must be valid. Only white space may follow the object.
Expected<WindowStateCache> parse_state_file(std::string_view text);

// Two-space indented JSON, fields in record order, no final newline; an
// empty cache is "{}".
std::string format_state_file(const WindowStateCache& cache);

}  // namespace tessik::services::window_state
