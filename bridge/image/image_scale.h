#pragma once

// Pictures made smaller before they are kept, so that a page pays for the
// pixels a menu shows rather than for the file it handed over.

#include <cstdint>

#include "shell/image.h"

namespace tessik::bridge {

// The picture shrunk so that neither side passes max_side, its shape kept
// (no side below one pixel); a picture that fits already comes back as it
// is. Each new pixel is the average of the pixels it covers, weighted by
// their opacity, so that see-through pixels lend no colour to the edges.
shell::RgbaImage shrunk_to_fit(shell::RgbaImage image, std::uint32_t max_side);

}  // namespace tessik::bridge
