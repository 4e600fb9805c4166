#pragma once

// The page scripts as they were compiled in from bridge/scripts/.

#include <string_view>

namespace tessik::bridge {

enum class ScriptSource { Ipc, Init, BridgeTransport, Transport, Metadata, FreezePrototype, Pattern, Dispatcher,
    Core, EventDispatch, EventGlobal, Path, DragRegion, Print, ZoomHotkeys };

std::string_view script_source(ScriptSource source);

}  // namespace tessik::bridge
