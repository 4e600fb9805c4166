#pragma once

#include <string>
#include <vector>

#include "shell/menu.h"

namespace tessik::window {

enum class MenuPlatform { Linux, MacOS };

// The standard menu bar: application menu, File, Edit, View, Window, Help.
// Services and Hide Others exist only on macOS.
shell::MenuBar build_app_menu(const std::string& app_name, const std::string& version,
                              MenuPlatform platform = MenuPlatform::Linux);

// Puts the program's own commands into the application menu, in a group
// after About. The copy of the standard menu a page may ask for has none.
void add_program_items(shell::MenuBar& bar, std::vector<shell::MenuItem> items);

}  // namespace tessik::window
