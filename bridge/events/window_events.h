#pragma once

// A window's own events as page events under "tessik://", sent to that
// window, so a page client can follow the window it lives in.

#include <memory>
#include <optional>
#include <string>

#include "bridge/command.h"
#include "bridge/events/event_hub.h"
#include "shell/shell.h"

namespace tessik::bridge {

inline constexpr const char* window_event_prefix = "tessik://";

struct PageEvent {
    std::string name;
    Json payload;
};

// "tessik://resize" {width, height}, "tessik://move" {x, y},
// "tessik://close-requested", "tessik://focus", "tessik://blur",
// "tessik://scale-change" {scaleFactor, size}, "tessik://theme-changed"
// "light" or "dark". Sizes and positions are physical pixels.
std::optional<PageEvent> page_event_for(const shell::WindowEvent& event);

// Sends every window event of every window to that window's page.
void forward_window_events(shell::Shell& shell, std::shared_ptr<EventHub> hub);

}  // namespace tessik::bridge
