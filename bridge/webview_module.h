#pragma once

// The "webview" module: what a page may learn of the web views (one per
// window, with the window's label, filling its inner area), the web
// inspector, and the print override script.

#include "bridge/plugin.h"

namespace tessik::bridge {

// Whether the web inspector may be opened: developer builds only, so a
// release never shows the page's internals to whoever sits at it.
enum class DevTools { Off, On };

Plugin webview_module(DevTools devtools);

}  // namespace tessik::bridge
