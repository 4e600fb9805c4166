#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/desktop.h"

namespace tessik::services::opener {

// Shows the items selected in the file manager. Every path is made
// canonical first, in order; the first that cannot be fails the whole
// request with the system's text, and nothing is shown.
Status reveal_items(shell::FileManager& files, const std::vector<std::string>& paths);

}  // namespace tessik::services::opener
