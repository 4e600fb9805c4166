#pragma once

#include <string>
#include <vector>

#include "shell/menu.h"
#include "shell/platform.h"

namespace tessik::app {

// The standard menu bar: application menu, File, Edit, View, Window, Help.
// Services and Hide Others exist only on macOS.
shell::MenuBar build_app_menu(const std::string& app_name, const std::string& version, shell::Platform platform);

// Puts the program's own commands into the application menu, in a group
// after About. The copy of the standard menu a page may ask for has none.
void add_program_items(shell::MenuBar& bar, std::vector<shell::MenuItem> items);

}  // namespace tessik::app
