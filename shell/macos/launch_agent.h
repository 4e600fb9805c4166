#pragma once

#include <filesystem>
#include <string>

#include "shell/desktop.h"

namespace tessik::shell::macos {

// The property list of a per-user login agent that runs the login entry's
// program with its arguments when the user logs in.
std::string launch_agent_plist(const LoginEntry& entry);

// The login entry as "<home>/Library/LaunchAgents/<name>.plist". Only the
// LaunchAgents folder is made when missing: a home without Library is not
// a macOS home, and writing one would hide that.
class LaunchAgentStore final : public AutostartStore {
public:
    LaunchAgentStore(const std::filesystem::path& home, const std::string& name);

    const std::filesystem::path& path() const { return m_path; }

    Status write(const LoginEntry& entry) override;
    Status remove() override;
    Expected<bool> exists() override;
    Expected<std::optional<std::string>> read() override;

private:
    std::filesystem::path m_path;
};

}  // namespace tessik::shell::macos
