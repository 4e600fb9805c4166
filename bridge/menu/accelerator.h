#pragma once

// Key combinations as a page writes them for its menu items: modifiers and
// one key joined by "+", such as "CmdOrCtrl+Shift+N" or "F5".

#include <string_view>

#include "base/expected.h"
#include "shell/menu.h"

namespace tessik::bridge::menu {

// Names are read without regard to case. CmdOrCtrl (and its spellings
// CommandOrControl, CmdOrControl, CommandOrCtrl) is Control here; Cmd,
// Command, Super and Meta are the Super key; Option is Alt. Keys are those
// shell::Accelerator names, with a few aliases (Return, Esc, ArrowUp,
// KeyA, Digit1, "=", ",", ...). The error says what is wrong.
Expected<shell::Accelerator> parse_accelerator(std::string_view text);

}  // namespace tessik::bridge::menu
