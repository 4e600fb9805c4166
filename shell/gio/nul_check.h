#pragma once

#include <string_view>

namespace tessik::shell::gio {

// A NUL would cut a program path, argument or URI short on its way through
// GLib's C strings, so what holds one is refused instead.
inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace tessik::shell::gio
