/*
 * Recognises a launch meant only to end the running program and forwards that request through the
 * shell, turning a failure into a fatal report and exit status 1.
 */
#include "app/quit_request.h"

#include <algorithm>

namespace tessik::app {

bool has_quit_option(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), kQuitOption) != arguments.end();
}

int pass_on_quit(shell::Shell& shell, const FatalHandler& fatal) {
    if (auto asked = shell.quit_running_instance(); !asked) {
        fatal({"cannot ask Tessik to quit: " + asked.error().message, 1});
        return 1;
    }
    return 0;
}

}  // namespace tessik::app
