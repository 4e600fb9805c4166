/*
 * Refuses a flags value above 63, which is enough because the six flags fill the low bits without
 * a gap.
 */
#include "services/window_state/state_flags.h"

#include <string>

namespace tessik::services::window_state {

Status check_state_flags(std::uint32_t flags) {
    if (flags > all_state_flags) return fail("Invalid state flags bits: " + std::to_string(flags));
    return {};
}

}  // namespace tessik::services::window_state
