#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/launcher.h"

namespace tessik::services {

// The one way the program hands URLs and files to the operating system to
// be opened. It checks nothing: its callers decide what may be opened.
class SystemOpen {
public:
    // The launcher of the platform this program was built for: GIO on
    // Linux, the "open" tool on macOS.
    static SystemOpen for_this_platform();

    explicit SystemOpen(std::unique_ptr<shell::Launcher> launcher);

    // target: a URL text or a path; program: the application to use, or
    // nothing for the default handler. Returns once the system has accepted
    // or refused the request; blocks the calling thread until then.
    Status open(const std::string& target, const std::optional<std::string>& program) const;

private:
    std::unique_ptr<shell::Launcher> m_launcher;
};

}  // namespace tessik::services
