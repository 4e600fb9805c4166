/*
 * Reads a window through queries that can fail and copies the aspects whose flags are set. The
 * refresh updates a record the caller already has and holds geometry back while the window is
 * maximised or minimised; the capture starts from a default record and takes geometry as it
 * stands. Both stop at the first failed query, but the capture then returns the error alone, with
 * no half-filled record.
 */
#include "services/window_state/record_refresh.h"

#include "services/window_state/state_flags.h"

namespace tessik::services::window_state {

namespace {

// Leaves the target as it was when the query failed, so a record field never gets a made-up value.
template <class T>
Status read_into(Expected<T> value, T& target) {
    if (!value) return unexpected(value.error());
    target = *value;
    return {};
}

bool any_flag(std::uint32_t flags, StateFlag first, StateFlag second) {
    return has_flag(flags, first) || has_flag(flags, second);
}

}  // namespace

Status refresh_record(const shell::Window& window, WindowStateRecord& record, std::uint32_t flags) {
    bool maximized = false;
    // Size and position need this answer too, as it decides whether geometry may be stored. In
    // that case the record's own maximised flag stays untouched unless its flag is set.
    if (any_flag(flags, StateFlag::Size, StateFlag::Position) || has_flag(flags, StateFlag::Maximized)) {
        if (auto status = read_into(window.is_maximized(), maximized); !status) return status;
    }
    bool minimized = false;
    if (any_flag(flags, StateFlag::Size, StateFlag::Position)) {
        if (auto status = read_into(window.is_minimized(), minimized); !status) return status;
    }
    if (has_flag(flags, StateFlag::Maximized)) record.maximized = maximized;
    if (has_flag(flags, StateFlag::Fullscreen)) {
        if (auto status = read_into(window.is_fullscreen(), record.fullscreen); !status) return status;
    }
    if (has_flag(flags, StateFlag::Decorations)) {
        if (auto status = read_into(window.is_decorated(), record.decorated); !status) return status;
    }
    if (has_flag(flags, StateFlag::Visible)) {
        if (auto status = read_into(window.is_visible(), record.visible); !status) return status;
    }
    // A window of 800x600 that is maximised to 1920x1080 keeps 800x600 in its record.
    bool normal = !maximized && !minimized;
    if (has_flag(flags, StateFlag::Size) && normal) {
        auto size = window.inner_size();
        if (!size) return unexpected(size.error());
        // One zero side rejects the pair: 0x600 leaves both old values in place.
        if (size->width > 0 && size->height > 0) {
            record.width = size->width;
            record.height = size->height;
        }
    }
    if (has_flag(flags, StateFlag::Position) && normal) {
        auto position = window.outer_position();
        if (!position) return unexpected(position.error());
        record.x = position->x;
        record.y = position->y;
    }
    return {};
}

Expected<WindowStateRecord> capture_record(const shell::Window& window, std::uint32_t flags) {
    WindowStateRecord record;
    // No test for a maximised, minimised or zero-sized window here: a new record has no earlier
    // geometry to keep.
    if (has_flag(flags, StateFlag::Size)) {
        auto size = window.inner_size();
        if (!size) return unexpected(size.error());
        record.width = size->width;
        record.height = size->height;
    }
    if (has_flag(flags, StateFlag::Position)) {
        auto position = window.outer_position();
        if (!position) return unexpected(position.error());
        record.x = position->x;
        record.y = position->y;
    }
    if (has_flag(flags, StateFlag::Maximized)) {
        if (auto status = read_into(window.is_maximized(), record.maximized); !status)
            return unexpected(status.error());
    }
    if (has_flag(flags, StateFlag::Visible)) {
        if (auto status = read_into(window.is_visible(), record.visible); !status) return unexpected(status.error());
    }
    if (has_flag(flags, StateFlag::Decorations)) {
        if (auto status = read_into(window.is_decorated(), record.decorated); !status)
            return unexpected(status.error());
    }
    if (has_flag(flags, StateFlag::Fullscreen)) {
        if (auto status = read_into(window.is_fullscreen(), record.fullscreen); !status)
            return unexpected(status.error());
    }
    return record;
}

}  // namespace tessik::services::window_state
