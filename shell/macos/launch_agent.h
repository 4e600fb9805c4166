#pragma once

#include <filesystem>
#include <string>

#include "shell/desktop.h"
#include "shell/entry_file.h"

namespace tessik::shell::macos {

// The property list of a per-user login agent that runs the login entry's
// program with its arguments when the user logs in.
std::string launch_agent_plist(const LoginEntry& entry);

// The login entry as "<home>/Library/LaunchAgents/<name>.plist". Only the
// LaunchAgents folder is made when missing: a home without Library is not
// a macOS home, and writing one would hide that.
class LaunchAgentStore final : public AutostartStore {
public:
    explicit LaunchAgentStore(const std::string& name, FolderLookup home = default_home());

    // The agent file's path as the environment gives it now.
    Expected<std::filesystem::path> path() const;

    Status write(const LoginEntry& entry) override;
    Status remove() override;
    Expected<bool> exists() override;
    // The system reads no switch from the file: being there is all.
    Expected<bool> enabled() override { return exists(); }
    Expected<std::optional<std::string>> read() override;

    // HOME when set and not empty, else the user database's home.
    static FolderLookup default_home();

private:
    std::string m_file_name;
    FolderLookup m_home;
};

}  // namespace tessik::shell::macos
