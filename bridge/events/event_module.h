#pragma once

// The "event" module: listen, unlisten, emit and emit_to for the page.

#include <memory>

#include "bridge/events/event_hub.h"
#include "bridge/plugin.h"

namespace tessik::bridge {

Plugin event_module(std::shared_ptr<EventHub> hub);

}  // namespace tessik::bridge
