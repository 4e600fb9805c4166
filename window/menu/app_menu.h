#pragma once

#include <string>

#include "shell/menu.h"

namespace tessik::window {

enum class MenuPlatform { Linux, MacOS };

// The standard menu bar: application menu, File, Edit, View, Window, Help.
// Services and Hide Others exist only on macOS.
shell::MenuBar build_app_menu(const std::string& app_name, const std::string& version,
                              MenuPlatform platform = MenuPlatform::Linux);

}  // namespace tessik::window
