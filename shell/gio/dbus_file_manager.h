#pragma once

#include "shell/desktop.h"

namespace tessik::shell::gio {

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1,
// which Nautilus, Nemo, Caja, Dolphin and Thunar all answer) to show the
// items selected. A desktop without one, or without a session bus, still
// gets the items' folders opened through the launcher, so the user sees
// where they are.
class DbusFileManager final : public FileManager {
public:
    explicit DbusFileManager(Launcher& fallback);

    Status reveal(const std::vector<std::filesystem::path>& items) override;

private:
    Launcher& m_fallback;
};

}  // namespace tessik::shell::gio
