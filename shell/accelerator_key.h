#pragma once

#include <string>

namespace tessik::shell {

// An accelerator's key ("PageUp", "A", "F5") as GDK names its key symbol
// ("Page_Up", "a", "F5"), the name GTK's accelerator parser reads.
std::string gdk_key_name(const std::string& key);

}  // namespace tessik::shell
