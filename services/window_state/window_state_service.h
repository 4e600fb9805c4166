#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/expected.h"
#include "shell/shell.h"
#include "services/window_state/restore_lock.h"
#include "services/window_state/restore_target.h"
#include "shell/config_folder.h"
#include "services/window_state/window_state_record.h"
#include "services/window_state/window_state_settings.h"

namespace tessik::services::window_state {

// The state cache and what changes it. Every method touches windows and
// must run on the main thread; callers on other threads hop there first, so
// no lock is ever held while waiting for another thread. Lock order: the
// restore lock, then the cache mutex.
class WindowStateService : public std::enable_shared_from_this<WindowStateService> {
public:
    WindowStateService(shell::Shell& shell, shell::Platform platform, std::string identifier,
                       WindowStateSettings settings);

    // How long a window that has not yet shown what a restore asked for may
    // stay silent before its moves and resizes count as the user's again.
    static constexpr std::chrono::milliseconds restore_settle{2000};

    const WindowStateSettings& settings() const { return m_settings; }
    shell::Shell& shell() const { return m_shell; }

    Expected<std::filesystem::path> state_file_path() const;

    // Fills the cache from the state file. A missing file leaves it empty;
    // a file that cannot be read or holds no valid records leaves it empty
    // too and says so in the program's log, once.
    void load();
    // Whether load found something it could not read where the file should
    // be (a folder, a FIFO, a file too large): saving at exit leaves that
    // alone instead of failing again.
    bool state_file_unreadable() const { return m_state_file_unreadable; }

    // Restores the window, gives it a cache entry and follows its events.
    void on_window_created(shell::Window& window);

    Status restore(shell::Window& window, std::uint32_t flags);

    // Refreshes the records of all open windows and writes the whole cache.
    Status save(std::uint32_t flags);

private:
    void handle_event(shell::Window& window, const shell::WindowEvent& event);
    void record_resize(shell::Window& window, shell::PhysicalSize size);
    void record_move(shell::Window& window, shell::PhysicalPosition position);
    void refresh_on_close(shell::Window& window);
    bool restore_running();

    // A restore whose outcome the window system has yet to report. Its
    // generation tells a settle timer whether the claim has moved on since.
    struct RestoreClaim {
        RestoreTarget target;
        std::uint64_t generation = 0;
    };
    void claim_events(shell::Window& window, const RestoreTarget& target);
    bool claimed_by_restore(shell::Window& window);
    void renew_claim(const std::string& label, RestoreClaim& claim);

    shell::Shell& m_shell;
    const shell::Platform m_platform;
    const std::string m_identifier;
    const WindowStateSettings m_settings;
    bool m_state_file_unreadable = false;

    RestoreLock m_restore_lock;
    std::mutex m_cache_mutex;
    WindowStateCache m_cache;
    // Guarded by the cache mutex.
    std::map<std::string, RestoreClaim> m_claims;
    std::uint64_t m_claim_generation = 0;
};

}  // namespace tessik::services::window_state
