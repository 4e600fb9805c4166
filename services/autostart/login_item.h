#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/desktop.h"

namespace tessik::services {

// What the login entry starts: fixed when the service starts and kept for
// the life of the process.
struct LoginItemSettings {
    std::string name;
    std::filesystem::path program;
    std::vector<std::string> launch_arguments;
};

// Switches the program's start at login on and off. It keeps no copy of
// the state: the entry on disk is the state.
class LoginItem {
public:
    // Without a store every operation fails: the desktop has no way to
    // start programs at login.
    LoginItem(LoginItemSettings settings, std::shared_ptr<shell::AutostartStore> store);

    // Writes the entry. The program must still be where it was at start:
    // an entry naming a path that no longer holds it would start nothing.
    Status enable();
    // Removes the entry; success when there is none.
    Status disable();
    // Whether the desktop will start the program at login.
    Expected<bool> is_enabled();

    const LoginItemSettings& settings() const { return m_settings; }

private:
    LoginItemSettings m_settings;
    std::shared_ptr<shell::AutostartStore> m_store;
};

// The running executable, made canonical (absolute, every link resolved):
// the path a login entry must name.
Expected<std::filesystem::path> canonical_program_path();

}  // namespace tessik::services
