/*
 * Finds monitors by plain geometry over the list the caller passes in, keeping no state. Points
 * are tested against half-open areas, so neighbouring monitors never both claim a shared edge, and
 * rectangles are compared by overlapping area. When nothing matches, the result is empty.
 */
#include "bridge/window/monitor_lookup.h"

#include <algorithm>
#include <cstdint>

namespace tessik::bridge {

namespace {

// Length shared by two ranges. The clamp to 0 is essential: for a rectangle apart from a monitor
// on both axes, two negative lengths would multiply into a positive area.
std::int64_t overlap(std::int64_t a_start, std::int64_t a_length, std::int64_t b_start, std::int64_t b_length) {
    return std::max<std::int64_t>(0, std::min(a_start + a_length, b_start + b_length) - std::max(a_start, b_start));
}

}  // namespace

std::optional<shell::Monitor> monitor_at(const std::vector<shell::Monitor>& monitors, shell::PhysicalPosition point) {
    for (const auto& monitor : monitors) {
        // Widened so that adding the size stays a signed sum without overflow, also for monitors
        // at negative positions.
        const std::int64_t x = monitor.position.x;
        const std::int64_t y = monitor.position.y;
        if (x <= point.x && point.x < x + monitor.size.width && y <= point.y && point.y < y + monitor.size.height) {
            return monitor;
        }
    }
    return std::nullopt;
}

std::optional<shell::Monitor> monitor_of(const std::vector<shell::Monitor>& monitors, shell::PhysicalPosition corner,
                                         shell::PhysicalSize size) {
    std::optional<shell::Monitor> best;
    std::int64_t best_area = 0;
    for (const auto& monitor : monitors) {
        const std::int64_t area = overlap(corner.x, size.width, monitor.position.x, monitor.size.width) *
                                  overlap(corner.y, size.height, monitor.position.y, monitor.size.height);
        // Strictly greater, so a tie keeps the earlier monitor and a zero overlap is never chosen.
        if (area > best_area) {
            best_area = area;
            best = monitor;
        }
    }
    return best;
}

std::optional<shell::Monitor> primary_monitor(const std::vector<shell::Monitor>& monitors) {
    for (const auto& monitor : monitors) {
        if (monitor.primary) return monitor;
    }
    return std::nullopt;
}

}  // namespace tessik::bridge
