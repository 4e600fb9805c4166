#pragma once

#include <chrono>
#include <mutex>

#include "shell/desktop.h"
#include "shell/gio/bus_call.h"

namespace tessik::shell::gio {

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1,
// which Nautilus, Nemo, Caja, Dolphin and Thunar all answer) to show the
// items selected. A desktop without one, or without a session bus, still
// gets the items' folders opened through the launcher, so the user sees
// where they are.
//
// Each reveal waits for the file manager on the calling thread, at most
// call_timeout; one that does not answer in time fails with that. While
// max_waiting_reveals requests are still unanswered, another fails at
// once, so a hung file manager holds at most that many threads of the
// blocking pool and everything else there keeps going.
class DbusFileManager final : public FileManager {
public:
    static constexpr int max_waiting_reveals = 2;

    explicit DbusFileManager(Launcher& fallback, std::chrono::milliseconds call_timeout = bus_call_timeout);

    Status reveal(const std::vector<std::filesystem::path>& items) override;

private:
    Launcher& m_fallback;
    const std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    int m_waiting = 0;  // guarded by m_mutex
};

}  // namespace tessik::shell::gio
