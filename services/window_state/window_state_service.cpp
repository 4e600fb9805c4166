#include "services/window_state/window_state_service.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/read_file.h"
#include "services/window_state/record_apply.h"
#include "services/window_state/record_refresh.h"
#include "services/window_state/state_file.h"
#include "services/window_state/state_file_format.h"
#include "services/window_state/state_flags.h"

namespace tessik::services::window_state {

namespace {

// A maximised window reports the screen's size, which must not replace the
// size it returns to. Only a decorated, resizable window can be maximised
// by the user, and a failing query counts as "no".
bool counts_as_maximized(const shell::Window& window) {
    if (!window.is_decorated().value_or(false) || !window.is_resizable().value_or(false)) return false;
    return window.is_maximized().value_or(false);
}

}  // namespace

WindowStateService::WindowStateService(shell::Shell& shell, shell::Platform platform, std::string identifier,
                                       WindowStateSettings settings)
    : m_shell(shell), m_platform(platform), m_identifier(std::move(identifier)), m_settings(std::move(settings)) {}

Expected<std::filesystem::path> WindowStateService::state_file_path() const {
    auto folder = shell::config_folder(m_platform, m_identifier);
    if (!folder) return unexpected(folder.error());
    return *folder / m_settings.file_name;
}

void WindowStateService::load() {
    auto path = state_file_path();
    if (!path) return;
    // A save cut short by a crash or a power cut leaves its temporary file.
    base::remove_stale_temporary_files(*path);
    const auto& log = base::program_log();
    auto text = base::read_file(*path, max_state_file_bytes);
    if (!text) {
        m_state_file_unreadable = true;
        log.write(base::LogLevel::Warning,
                  text.error().message + "; starting with the default window state, leaving the file as it is");
        return;
    }
    if (!*text) return;
    auto cache = parse_state_file(**text);
    if (!cache) {
        // The save at exit replaces it with a good one.
        log.write(base::LogLevel::Warning, path->string() + " holds no valid window state (" + cache.error().message +
                                               "); starting with the default window state");
        return;
    }
    std::lock_guard lock(m_cache_mutex);
    m_cache = std::move(*cache);
}

void WindowStateService::on_window_created(shell::Window& window) {
    // A failed restore leaves the window as far as it got; the entry and the
    // listener are still needed so the window is saved at exit.
    (void)restore(window, m_settings.flags);
    {
        std::lock_guard lock(m_cache_mutex);
        m_cache.try_emplace(window.label());
    }
    window.add_event_listener([self = shared_from_this()](shell::Window& source, shell::WindowEvent& event) {
        self->handle_event(source, event);
    });
}

Status WindowStateService::restore(shell::Window& window, std::uint32_t flags) {
    std::lock_guard restoring(m_restore_lock);
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    if (found != m_cache.end() && found->second != WindowStateRecord{}) {
        RestoreTarget asked;
        auto status = apply_record(window, found->second, m_shell.monitors(), flags, asked);
        claim_events(window, asked);
        return status;
    }
    auto record = capture_record(window, flags);
    if (!record) return unexpected(record.error());
    m_cache[window.label()] = *record;
    if (has_flag(flags, StateFlag::Visible)) {
        if (auto status = window.show(); !status) return status;
        if (auto status = window.set_focus(); !status) return status;
    }
    return {};
}

Status WindowStateService::save(std::uint32_t flags) {
    auto path = state_file_path();
    if (!path) return unexpected(path.error());
    auto windows = m_shell.windows();
    std::lock_guard lock(m_cache_mutex);
    for (shell::Window* window : windows) {
        auto found = m_cache.find(window->label());
        if (found == m_cache.end()) continue;
        if (auto status = refresh_record(*window, found->second, flags); !status) return status;
    }
    return write_state_file(*path, m_cache);
}

void WindowStateService::handle_event(shell::Window& window, const shell::WindowEvent& event) {
    switch (event.kind) {
        case shell::WindowEventKind::Resized:
            if (has_flag(m_settings.flags, StateFlag::Size)) record_resize(window, event.size);
            break;
        case shell::WindowEventKind::Moved:
            if (has_flag(m_settings.flags, StateFlag::Position)) record_move(window, event.position);
            break;
        case shell::WindowEventKind::CloseRequested:
            refresh_on_close(window);
            break;
        default:
            break;
    }
}

// The moves and resizes a restore causes describe the old state or steps on
// the way, never the state to remember.
bool WindowStateService::restore_running() {
    std::unique_lock probe(m_restore_lock, std::try_to_lock);
    return !probe.owns_lock();
}

// A window system reports what a restore asked for well after the restore
// returned: the first placement of a window that is only now mapped, the
// move to the saved position, the steps of the maximise. All of them belong
// to the restore until the window shows what it asked for. A window system
// that adjusts the request never shows exactly that, so a claim also ends
// when the window has been silent for a while.
void WindowStateService::claim_events(shell::Window& window, const RestoreTarget& target) {
    if (target.empty() || has_arrived(window, target)) {
        m_claims.erase(window.label());
        return;
    }
    renew_claim(window.label(), m_claims[window.label()] = RestoreClaim{target, 0});
}

void WindowStateService::renew_claim(const std::string& label, RestoreClaim& claim) {
    claim.generation = ++m_claim_generation;
    m_shell.dispatch_after(restore_settle, [weak = weak_from_this(), label, generation = claim.generation] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->m_cache_mutex);
        auto claim = self->m_claims.find(label);
        if (claim != self->m_claims.end() && claim->second.generation == generation) self->m_claims.erase(claim);
    });
}

// Called with the cache locked, for a move or resize the window reports.
bool WindowStateService::claimed_by_restore(shell::Window& window) {
    auto claim = m_claims.find(window.label());
    if (claim == m_claims.end()) return false;
    if (has_arrived(window, claim->second.target)) {
        m_claims.erase(claim);
    } else {
        renew_claim(window.label(), claim->second);
    }
    return true;
}

void WindowStateService::record_resize(shell::Window& window, shell::PhysicalSize size) {
    if (restore_running()) return;
    const bool skipped = counts_as_maximized(window) || window.is_minimized().value_or(false);
    std::lock_guard lock(m_cache_mutex);
    if (claimed_by_restore(window) || skipped) return;
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    found->second.width = size.width;
    found->second.height = size.height;
}

void WindowStateService::record_move(shell::Window& window, shell::PhysicalPosition position) {
    if (restore_running()) return;
    if (window.is_minimized().value_or(false)) return;
    const bool maximized = counts_as_maximized(window);
    std::lock_guard lock(m_cache_mutex);
    if (claimed_by_restore(window)) return;
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    auto& record = found->second;
    if (maximized) {
        // A window manager may take several steps to maximise a window. The
        // first keeps where the window stood before, which is where it goes
        // back to and where the next start places it; the later ones must
        // not replace that with a step of the maximise.
        if (!record.maximized) {
            record.prev_x = record.x;
            record.prev_y = record.y;
        }
        record.maximized = true;
    } else {
        record.maximized = false;
        // Reporting where the window already is moves nothing.
        if (record.x == position.x && record.y == position.y) return;
        record.prev_x = record.x;
        record.prev_y = record.y;
    }
    record.x = position.x;
    record.y = position.y;
}

void WindowStateService::refresh_on_close(shell::Window& window) {
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    (void)refresh_record(window, found->second, m_settings.flags);
}

}  // namespace tessik::services::window_state
