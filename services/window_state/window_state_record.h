#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tessik::services::window_state {

// What is remembered of one window, in physical pixels. The member
// initialisers make the default record, which counts as "nothing saved".
struct WindowStateRecord {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The position before the latest recorded move: maximising moves a
    // window, and this is where it stood before that.
    std::int32_t prev_x = 0;
    std::int32_t prev_y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const WindowStateRecord&) const = default;
};

// Records by window label. Ordered so that the written file is stable from
// one save to the next.
using WindowStateCache = std::map<std::string, WindowStateRecord>;

}  // namespace tessik::services::window_state
