/*
 * Brings saved sizes and positions into fixed limits and tells whether a rectangle has a corner on
 * a monitor. The functions keep no state and do not call the window system.
 */
#include "services/window_state/window_limits.h"

#include <algorithm>
#include <array>

namespace tessik::services::window_state {

namespace {

std::uint32_t clamp_side(std::uint32_t saved, std::uint32_t minimum) {
    // std::clamp is undefined when low exceeds high, so an oversized minimum is capped too. A
    // minimum of 0 counts as 1, so no side becomes 0.
    std::uint32_t low = std::min(std::max<std::uint32_t>(minimum, 1), max_window_side);
    return std::clamp(saved, low, max_window_side);
}

// The right and bottom edges are excluded: a monitor at 0 with width 1920 ends at 1919, and x 1920
// belongs to its neighbour.
bool lies_on(std::int64_t x, std::int64_t y, const shell::Monitor& monitor) {
    std::int64_t left = monitor.position.x;
    std::int64_t top = monitor.position.y;
    return left <= x && x < left + monitor.size.width && top <= y && y < top + monitor.size.height;
}

}  // namespace

shell::PhysicalSize clamp_size(shell::PhysicalSize saved, shell::PhysicalSize minimum) {
    return {clamp_side(saved.width, minimum.width), clamp_side(saved.height, minimum.height)};
}

shell::PhysicalPosition clamp_position(shell::PhysicalPosition saved) {
    return {std::clamp(saved.x, min_window_coordinate, max_window_coordinate),
            std::clamp(saved.y, min_window_coordinate, max_window_coordinate)};
}

bool touches_a_monitor(shell::PhysicalPosition corner, shell::PhysicalSize size,
                       const std::vector<shell::Monitor>& monitors) {
    // In 64 bits, left 2147483647 plus width 800 cannot overflow.
    std::int64_t left = corner.x;
    std::int64_t top = corner.y;
    std::int64_t right = left + size.width;
    std::int64_t bottom = top + size.height;
    const std::array<std::array<std::int64_t, 2>, 4> corners = {
        {{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
    return std::any_of(monitors.begin(), monitors.end(), [&](const shell::Monitor& monitor) {
        return std::any_of(corners.begin(), corners.end(),
                           [&](const auto& point) { return lies_on(point[0], point[1], monitor); });
    });
}

}  // namespace tessik::services::window_state
