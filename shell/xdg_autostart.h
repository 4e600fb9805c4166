#pragma once

#include <filesystem>
#include <string>

#include "shell/desktop.h"

namespace tessik::shell {

// The text of an XDG autostart entry that runs the login entry. Values are
// escaped, and each Exec argument quoted, the way desktop entry readers
// undo it, so every argument reaches the program exactly as given.
std::string xdg_autostart_entry(const LoginEntry& entry);

// The login entry as "<config home>/autostart/<name>.desktop", which
// session managers read at login. Missing folders are made private (0700),
// as the rest of the user's configuration is.
class XdgAutostartStore final : public AutostartStore {
public:
    XdgAutostartStore(std::filesystem::path config_home, const std::string& name);

    const std::filesystem::path& path() const { return m_path; }

    Status write(const LoginEntry& entry) override;
    Status remove() override;
    Expected<bool> exists() override;
    Expected<std::optional<std::string>> read() override;

private:
    std::filesystem::path m_path;
};

}  // namespace tessik::shell
