#pragma once

#include "shell/desktop.h"

namespace tessik::shell::gio {

// Starts the program through GLib's spawn, which runs it as a grandchild
// that nobody waits for: the new instance never becomes a zombie of the
// old one, and the old one may end at once. The child keeps the standard
// streams and the environment, and no other descriptor; SIGPIPE, which
// this program ignores, is back at its default there.
class GioRelauncher final : public Relauncher {
public:
    Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) override;
    Expected<int> run(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
};

}  // namespace tessik::shell::gio
