#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessik::shell::gio {

// A private desktop for the whole test process: HOME and the XDG folders
// point into a temporary tree, so GIO sees only the handlers written here
// and nothing of the machine's own. It must be in place before GIO reads any
// of those variables, because GIO caches them for the life of the process.
//
// Two applications are installed. "recorder" is the default handler of
// https, http and mailto links and of plain and unknown files; "viewer" is
// the default of nothing. Both run a script that records each launch as a
// file holding its arguments, one a line.
class DesktopSandbox {
public:
    static DesktopSandbox& instance();

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& home() const { return m_home; }
    const std::filesystem::path& config_home() const { return m_config_home; }

    void forget_launches() const;
    // The argument lines of each launch since forget_launches(), once there
    // are at least `count`; nothing when they do not come within a generous
    // bound.
    std::optional<std::vector<std::vector<std::string>>> wait_for_launches(std::size_t count) const;

    ~DesktopSandbox();

private:
    DesktopSandbox();

    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_config_home;
    std::filesystem::path m_launches;
};

}  // namespace tessik::shell::gio
