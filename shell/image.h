#pragma once

// Pictures the page hands over as file bytes, decoded to plain pixels.

#include <cstdint>
#include <vector>

namespace tessik::shell {

// 8-bit red, green, blue, alpha per pixel, rows top to bottom, no padding.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

}  // namespace tessik::shell
