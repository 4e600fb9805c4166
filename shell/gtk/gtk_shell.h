#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace tessik::shell::gtk {

struct ShellOptions {
    // The D-Bus name that makes a second launch hand over to the first.
    std::string application_id;
    // Where the page's cookies, storage and cache persist.
    std::filesystem::path data_directory;
    // Developer builds only: a PEM certificate trusted for these hosts.
    std::string trusted_certificate;
    std::vector<std::string> trusted_hosts;
    // 32x32 RGBA pixels for every window.
    std::vector<std::uint8_t> window_icon_rgba;
    // Developer builds only: actions on the session bus through which the
    // end-to-end tests read the page and the spell checker's languages, and
    // a line on standard error with the spelling guesses of every context
    // menu (see gtk_test_hooks.cpp).
    bool test_hooks = false;
};

// The web-view engine and its version, e.g. "WebKitGTK 2.50.1".
std::string engine_version();

std::unique_ptr<Shell> make_shell(int argc, char** argv, ShellOptions options);

}  // namespace tessik::shell::gtk
