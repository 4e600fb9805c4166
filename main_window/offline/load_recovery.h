#pragma once

// Keeps a window from getting stuck on a page that failed to load. A load of
// the main frame that fails for want of the network or of a secure
// connection is replaced by a built-in page; after a network failure the
// window tries again by itself, with growing pauses and at once when the
// system reports the network back, and loads the page it could not load,
// never the built-in one, so the application comes up without the user.
// A server error of the application counts as a network failure. A web
// process that crashed is followed by a reload, until crashes come so close
// together that the page looks like their cause: then a built-in page
// waits for the user.
//
//   attach_load_recovery(shell, *window, {"Tessik", "https://app.tessik.com/"});

#include <string>

#include "shell/shell.h"

namespace tessik::main_window {

struct LoadRecoverySettings {
    std::string product_name;
    // An https URL that parses; failures elsewhere start over from here.
    std::string start_url;
};

// Listens to the window's events and the network until the program ends.
// Fails when the start URL does not parse.
Status attach_load_recovery(shell::Shell& shell, shell::Window& window, LoadRecoverySettings settings);

}  // namespace tessik::main_window
