#pragma once

#include <cstdint>
#include <span>

#include "base/expected.h"

namespace tessik::base {

// Fills out from the operating system's entropy source.
Status fill_random(std::span<std::uint8_t> out);

}  // namespace tessik::base
