#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "shell/shell.h"

namespace tessik::app {

// A launch with this option ends the running program the normal way (its
// exit event runs and its state is saved) and starts nothing itself. On a
// Linux desktop Quit lives in the window's menu bar, out of reach while the
// window is hidden.
inline constexpr std::string_view kQuitOption = "--quit";

// Whether some argument is exactly the option, as with "--at-login".
bool has_quit_option(const std::vector<std::string>& arguments);

// Passes the request on and returns this launch's exit status: 0 whether or
// not the program was running, for either way it is not running afterwards.
// A running program that cannot be reached is a fatal stop.
int pass_on_quit(shell::Shell& shell, const FatalHandler& fatal);

}  // namespace tessik::app
