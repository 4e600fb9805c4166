/*
 * Shrinks an RGBA picture by averaging boxes of source pixels. The new size follows from the
 * longer side, and each new pixel is then mapped to a range of source rows and a range of source
 * columns. Neighbouring ranges share their boundary, so each source pixel counts exactly once.
 */
#include "bridge/image/image_scale.h"

#include <algorithm>
#include <vector>

namespace tessik::bridge {

namespace {

// The source pixels [first, last) that new pixel `index` of `count` covers
// along a side of `size` pixels; never empty.
std::pair<std::uint32_t, std::uint32_t> span(std::uint32_t index, std::uint32_t count, std::uint32_t size) {
    // Shrinking 10 pixels to 4 gives the ranges [0, 2), [2, 5), [5, 7) and [7, 10). The product is
    // taken in 64 bits, as it can pass 32.
    const auto first = static_cast<std::uint32_t>(std::uint64_t{index} * size / count);
    const auto last = static_cast<std::uint32_t>(std::uint64_t{index + 1} * size / count);
    return {first, std::max(last, first + 1)};
}

}  // namespace

shell::RgbaImage shrunk_to_fit(shell::RgbaImage image, std::uint32_t max_side) {
    const std::uint32_t longer = std::max(image.width, image.height);
    // A max_side of 0 leaves the picture alone. So does a buffer that does not match the
    // dimensions, since the loops below index by width and height and could read past its end.
    if (max_side == 0 || longer <= max_side || image.rgba.size() != std::size_t{image.width} * image.height * 4) {
        return image;
    }
    shell::RgbaImage result;
    // The longer side becomes exactly max_side. A 1000 x 3 picture with max_side 100 would come
    // out 100 x 0, so the height is raised to 1.
    result.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{image.width} * max_side / longer));
    result.height =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{image.height} * max_side / longer));
    result.rgba.resize(std::size_t{result.width} * result.height * 4);
    for (std::uint32_t y = 0; y < result.height; ++y) {
        const auto [top, bottom] = span(y, result.height, image.height);
        for (std::uint32_t x = 0; x < result.width; ++x) {
            const auto [left, right] = span(x, result.width, image.width);
            // Colours weighted by alpha, so the sums fit 64 bits for any
            // picture up to the decoder's limit.
            std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
            for (std::uint32_t row = top; row < bottom; ++row) {
                const std::uint8_t* pixel = &image.rgba[(std::size_t{row} * image.width + left) * 4];
                for (std::uint32_t column = left; column < right; ++column, pixel += 4) {
                    red += std::uint64_t{pixel[0]} * pixel[3];
                    green += std::uint64_t{pixel[1]} * pixel[3];
                    blue += std::uint64_t{pixel[2]} * pixel[3];
                    alpha += pixel[3];
                }
            }
            const std::uint64_t covered = std::uint64_t{bottom - top} * (right - left);
            std::uint8_t* out = &result.rgba[(std::size_t{y} * result.width + x) * 4];
            // With no opacity there is nothing to divide by, and the colour keeps the zeros from
            // resize.
            if (alpha > 0) {
                // Adding half the divisor rounds to the nearest value. One opaque pixel of red 255
                // beside a clear one gives red 255, undimmed, and alpha (255 + 1) / 2 = 128.
                out[0] = static_cast<std::uint8_t>((red + alpha / 2) / alpha);
                out[1] = static_cast<std::uint8_t>((green + alpha / 2) / alpha);
                out[2] = static_cast<std::uint8_t>((blue + alpha / 2) / alpha);
            }
            out[3] = static_cast<std::uint8_t>((alpha + covered / 2) / covered);
        }
    }
    return result;
}

}  // namespace tessik::bridge
