/*
 * Keeps a map from window label to remembered state in step with the live windows and a file.
 * `load` fills the map, `on_window_created` restores a window and attaches the listener, events
 * then update its entry, and `save` refreshes the open windows' entries and writes the map out.
 * `m_cache_mutex` guards the map; `m_restore_lock` marks a restore in progress, so that resize and
 * move events arriving meanwhile are dropped.
 */
#include "window/state/window_state_service.h"

#include "window/state/record_apply.h"
#include "window/state/record_refresh.h"
#include "window/state/state_file.h"
#include "window/state/state_flags.h"

namespace tessik::window {

namespace {

// A maximised window reports the screen's size, which must not replace the
// size it returns to. Only a decorated, resizable window can be maximised
// by the user, and a failing query counts as "no".
bool counts_as_maximized(const shell::Window& window) {
    if (!window.is_decorated().value_or(false) || !window.is_resizable().value_or(false)) return false;
    return window.is_maximized().value_or(false);
}

}  // namespace

WindowStateService::WindowStateService(shell::Shell& shell, std::string identifier, WindowStateSettings settings,
                                       StateFolderProfile profile)
    : m_shell(shell), m_identifier(std::move(identifier)), m_settings(std::move(settings)), m_profile(profile) {}

Expected<std::filesystem::path> WindowStateService::state_file_path() const {
    auto folder = state_folder(m_profile, m_identifier);
    if (!folder) return unexpected(folder.error());
    return *folder / m_settings.file_name;
}

// An unknown folder or a failed read leaves the map as it was and reports nothing. A successful
// read replaces the whole map, so entries made earlier would be lost: call this before the first
// window is created.
void WindowStateService::load() {
    auto path = state_file_path();
    if (!path) return;
    auto cache = read_state_file(*path);
    if (!cache) return;
    std::lock_guard lock(m_cache_mutex);
    m_cache = std::move(*cache);
}

void WindowStateService::on_window_created(shell::Window& window) {
    // A failed restore leaves the window as far as it got; the entry and the
    // listener are still needed so the window is saved at exit.
    (void)restore(window, m_settings.flags);
    {
        std::lock_guard lock(m_cache_mutex);
        // Adds a blank entry only when the restore left none; an existing record stays untouched.
        m_cache.try_emplace(window.label());
    }
    // `shared_from_this` needs the service to be owned by a `shared_ptr`; the captured `self`
    // keeps it alive for the listener.
    window.add_event_listener([self = shared_from_this()](shell::Window& source, shell::WindowEvent& event) {
        self->handle_event(source, event);
    });
}

Status WindowStateService::restore(shell::Window& window, std::uint32_t flags) {
    // Held until the return, so `restore_running` answers true for the whole time the window is
    // being changed. Take it before the cache lock.
    std::lock_guard restoring(m_restore_lock);
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    // A blank record, such as a failed first restore leaves behind, counts as none: the window's
    // present state is captured instead of blank values being applied.
    if (found != m_cache.end() && found->second != WindowStateRecord{}) {
        return apply_record(window, found->second, m_shell.monitors(), flags);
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
        // The first failure returns before the write, so the file is not written, though entries
        // refreshed earlier in the loop keep their new values.
        if (auto status = refresh_record(*window, found->second, flags); !status) return status;
    }
    // The whole map is passed on, including entries whose windows are not open now.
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
    // The probe lets go again on return, before the callers take the cache lock, so the two locks
    // are not taken in the opposite order to `restore`.
    std::unique_lock probe(m_restore_lock, std::try_to_lock);
    return !probe.owns_lock();
}

void WindowStateService::record_resize(shell::Window& window, shell::PhysicalSize size) {
    if (restore_running()) return;
    if (counts_as_maximized(window) || window.is_minimized().value_or(false)) return;
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    found->second.width = size.width;
    found->second.height = size.height;
}

void WindowStateService::record_move(shell::Window& window, shell::PhysicalPosition position) {
    if (restore_running()) return;
    if (window.is_minimized().value_or(false)) return;
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    auto& record = found->second;
    // One step of history is kept: moves from x 100 to 40 and then to 0 leave `prev_x` 40 and `x`
    // 0.
    record.prev_x = record.x;
    record.prev_y = record.y;
    record.x = position.x;
    record.y = position.y;
}

// `save` refreshes only windows the shell still lists, so for a window that is gone by then this
// is the last refresh. A failure here does not hold up the close.
void WindowStateService::refresh_on_close(shell::Window& window) {
    std::lock_guard lock(m_cache_mutex);
    auto found = m_cache.find(window.label());
    if (found == m_cache.end()) return;
    (void)refresh_record(window, found->second, m_settings.flags);
}

}  // namespace tessik::window
