#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/desktop.h"
#include "shell/entry_file.h"

namespace tessik::shell {

// The text of an XDG autostart entry that runs the login entry. Values are
// escaped, and each Exec argument quoted, the way desktop entry readers
// undo it, so every argument reaches the program exactly as given.
std::string xdg_autostart_entry(const LoginEntry& entry);

// Whether session managers skip the entry at login: its [Desktop Entry]
// group says Hidden=true, or has an X-GNOME-Autostart-enabled that is not
// true, as desktop settings write when the user switches a login item off.
// Read as GLib's key file reader reads it, which session managers use.
bool xdg_autostart_switched_off(std::string_view text);

// The login entry as "<config home>/autostart/<name>.desktop", which
// session managers read at login. Missing folders are made private (0700),
// as the rest of the user's configuration is. The entry is written 0644
// whatever the file-creation mask: the session runs what it names, so
// nobody else may change it.
class XdgAutostartStore final : public AutostartStore {
public:
    explicit XdgAutostartStore(const std::string& name, FolderLookup config_home = default_config_home());

    // The entry's path as the environment gives it now.
    Expected<std::filesystem::path> path() const;

    Status write(const LoginEntry& entry) override;
    Status remove() override;
    Expected<bool> exists() override;
    Expected<bool> enabled() override;
    Expected<std::optional<std::string>> read() override;

    // $XDG_CONFIG_HOME, else ~/.config.
    static FolderLookup default_config_home();

private:
    std::string m_file_name;
    FolderLookup m_config_home;
};

}  // namespace tessik::shell
