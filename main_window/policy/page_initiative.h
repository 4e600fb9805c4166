#pragma once

#include <string_view>

#include "shell/shell.h"

namespace tessik::main_window {

// Whether a URL text names a document of the application itself: https on
// its host, any port, as the navigation policy counts the window's own
// pages. Texts that do not parse, other hosts and opaque addresses are not.
bool is_application_document(std::string_view url, std::string_view application_host);

// What the page may make the program do on its own, with no click or key
// press behind it: only the application's own documents may, not a frame
// of another site that the application shows.
//
// A hand-off to the system counts as the application's own when it comes
// from a document of the application while the main frame shows one too.
// The initiator is what the request says (its Referer), so a request that
// says nothing, as links to mail or telephone from https pages never do,
// needs the user's action.
bool hand_off_is_the_users_or_the_applications(const shell::NavigationRequest& request,
                                                std::string_view application_host);

// A download counts as the application's own when a document of the
// application started it, main frame or not, or when it is a blob the
// application made.
bool download_is_the_users_or_the_applications(const shell::DownloadEvent& event, std::string_view application_host);

}  // namespace tessik::main_window
