#pragma once

#include <optional>

namespace tessik::app {

// A whole number a developer build takes from the environment, so that the
// end-to-end tests can move a bound the program otherwise fixes (how long a
// bus call may hang, how soon a restart is allowed). Nothing in a release
// build, and nothing for a value that is not a whole number from lowest to
// highest.
std::optional<long> developer_number(const char* variable, long lowest, long highest);

}  // namespace tessik::app
