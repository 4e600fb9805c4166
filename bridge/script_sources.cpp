/*
 * Gives access to script texts that are linked into the program as byte arrays. Each script has an
 * array and a size symbol, declared here and defined elsewhere; script_source picks the pair for
 * an enumerator and wraps it in a view. Nothing is copied or allocated, so the views stay usable
 * as long as the program runs.
 */
#include "bridge/script_sources.h"

#include <cstddef>

// Declares the pair for one script: script_ipc brings in script_ipc and script_ipc_size. The
// extern is needed because a const at namespace scope would otherwise be private to this source
// file.
#define TESSIK_EMBEDDED(name)                 \
    extern const unsigned char name[];        \
    extern const std::size_t name##_size;

namespace tessik::bridge::embedded {
// These names must match the embedded symbols exactly, namespace included, or the program does not
// link. A new script needs a line here, an enumerator and a case below.
TESSIK_EMBEDDED(script_ipc)
TESSIK_EMBEDDED(script_init)
TESSIK_EMBEDDED(script_bridge_transport)
TESSIK_EMBEDDED(script_transport)
TESSIK_EMBEDDED(script_metadata)
TESSIK_EMBEDDED(script_freeze_prototype)
TESSIK_EMBEDDED(script_pattern)
TESSIK_EMBEDDED(script_dispatcher)
TESSIK_EMBEDDED(script_core)
TESSIK_EMBEDDED(script_event_dispatch)
TESSIK_EMBEDDED(script_event_global)
TESSIK_EMBEDDED(script_path)
TESSIK_EMBEDDED(script_drag_region)
TESSIK_EMBEDDED(script_print)
TESSIK_EMBEDDED(script_zoom_hotkeys)
}  // namespace tessik::bridge::embedded

namespace tessik::bridge {

namespace {

// The length comes from the size symbol, so the bytes need no terminating zero and may contain
// zeros.
std::string_view view(const unsigned char* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view script_source(ScriptSource source) {
    using namespace embedded;
    switch (source) {
        case ScriptSource::Ipc: return view(script_ipc, script_ipc_size);
        case ScriptSource::Init: return view(script_init, script_init_size);
        case ScriptSource::BridgeTransport: return view(script_bridge_transport, script_bridge_transport_size);
        case ScriptSource::Transport: return view(script_transport, script_transport_size);
        case ScriptSource::Metadata: return view(script_metadata, script_metadata_size);
        case ScriptSource::FreezePrototype: return view(script_freeze_prototype, script_freeze_prototype_size);
        case ScriptSource::Pattern: return view(script_pattern, script_pattern_size);
        case ScriptSource::Dispatcher: return view(script_dispatcher, script_dispatcher_size);
        case ScriptSource::Core: return view(script_core, script_core_size);
        case ScriptSource::EventDispatch: return view(script_event_dispatch, script_event_dispatch_size);
        case ScriptSource::EventGlobal: return view(script_event_global, script_event_global_size);
        case ScriptSource::Path: return view(script_path, script_path_size);
        case ScriptSource::DragRegion: return view(script_drag_region, script_drag_region_size);
        case ScriptSource::Print: return view(script_print, script_print_size);
        case ScriptSource::ZoomHotkeys: return view(script_zoom_hotkeys, script_zoom_hotkeys_size);
    }
    // Reached only with a value outside the enumerators, since each of them has a case; the result
    // is then an empty view.
    return {};
}

}  // namespace tessik::bridge
