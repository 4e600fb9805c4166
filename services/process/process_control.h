#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/expected.h"
#include "services/process/process_files.h"
#include "services/process/relaunch.h"
#include "shell/desktop.h"
#include "shell/shell.h"

namespace tessik::services {

// What a restart puts into its exit request. The process never ends with
// it: the relaunch ends it with its own status.
inline constexpr int restart_exit_code = 2147483647;

// A restart asked for this soon after the program started is refused: a page
// that restarts as soon as it loads would otherwise start the program over
// and over, and nobody could stop it from the window.
inline constexpr std::chrono::seconds restart_refused_after_start{8};

using ProcessClock = std::function<std::chrono::steady_clock::time_point()>;

// Ends the program, or restarts it, through the run loop's normal
// shutdown: the exit event runs (the window state is saved then), and a
// restart starts the program again only after the loop has ended.
class ProcessControl {
public:
    // The program's start is taken as the moment it is made.
    ProcessControl(shell::Shell& shell, std::shared_ptr<shell::Relauncher> starter, RelaunchProfile profile,
                   std::shared_ptr<const ProcessFiles> files, ProcessClock clock = std::chrono::steady_clock::now,
                   std::chrono::seconds refused_after_start = restart_refused_after_start);

    void exit(int code);
    // Fails, and leaves the program running, when there is no executable to
    // start again, or nothing to start it with: ending for good while the page is told of a restart
    // would leave the user with nothing. Fails too within
    // refused_after_start of the program's start.
    Status restart();

    // Once the loop has ended: the status the process ends with. After a
    // restart request that is the relaunch's; a failed one is also written
    // to standard error.
    int after_loop(int exit_code);

    bool restart_requested() const { return m_restart; }
    // Found the first time it is asked for, then kept.
    const std::optional<std::filesystem::path>& starting_executable();

private:
    shell::Shell& m_shell;
    std::shared_ptr<shell::Relauncher> m_starter;
    RelaunchProfile m_profile;
    std::shared_ptr<const ProcessFiles> m_files;
    ProcessClock m_clock;
    std::chrono::seconds m_refused_after_start;
    std::chrono::steady_clock::time_point m_started;
    std::atomic<bool> m_restart{false};
    std::once_flag m_found;
    std::optional<std::filesystem::path> m_starting_executable;
};

}  // namespace tessik::services
