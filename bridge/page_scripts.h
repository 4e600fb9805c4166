#pragma once

// The scripts every document of a bridged web view gets at document start,
// in the order they must run.

#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/shell.h"

namespace tessik::bridge {

enum class FreezePrototype { Off, On };
enum class ZoomHotkeys { Off, On };

struct PageScriptSettings {
    // Z85 text; it goes into the bridge world's transport and nowhere else.
    std::string invoke_key;
    // Picks the zoom hotkeys' modifier.
    shell::Platform platform;
    std::string window_label = "main";
    std::string webview_label = "main";
    FreezePrototype freeze_prototype = FreezePrototype::Off;
    // Appended to the bridge bundle after its core, each a complete script:
    // the place for the event dispatch function.
    std::vector<std::string> bundle_extensions;
    // After the bundle, in order: the registered plugins' page scripts, then
    // those of the shell's own modules.
    std::vector<std::string> plugin_scripts;
    // Last, for a web view whose zoom-hotkey setting is on.
    ZoomHotkeys zoom_hotkeys = ZoomHotkeys::Off;
};

// The bundle part that hands emitted events to page listeners.
std::string event_dispatch_script();

std::string zoom_hotkey_script(const std::string& os_name);

// The bridge world's transport with the key and the channel-fetch command
// written in as JSON strings.
std::string bridge_transport_script(const std::string& invoke_key);

std::string metadata_script(const std::string& window_label, const std::string& webview_label);

// One script: freeze-prototype part when asked for, pattern descriptor,
// dispatcher, core, then the extensions.
std::string bridge_bundle(const PageScriptSettings& settings);

// All of them, in injection order: window.ipc, marker and global, the
// bridge world's transport, the page's transport, metadata, bundle, plugin
// scripts, the zoom-hotkey script when asked for. Only the bridge world's
// transport runs outside the page's world.
std::vector<shell::UserScript> page_scripts(const PageScriptSettings& settings);

}  // namespace tessik::bridge
