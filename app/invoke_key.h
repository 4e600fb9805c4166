#pragma once

#include <string>

#include "base/expected.h"

namespace tessik::app {

// 16 fresh bytes from the operating system, Z85-encoded to 20 characters.
// Kept in memory only, for the life of the process.
Expected<std::string> draw_invoke_key();

}  // namespace tessik::app
