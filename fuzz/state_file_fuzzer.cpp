// The window-state file is read at every start; whatever is on disk must be
// read whole or ignored, never crash. What is read must write back to a text
// that reads as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/window_state/state_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto cache = tessik::services::window_state::parse_state_file(text);
    if (!cache) return 0;
    auto written = tessik::services::window_state::format_state_file(*cache);
    auto again = tessik::services::window_state::parse_state_file(written);
    if (!again || tessik::services::window_state::format_state_file(*again) != written) std::abort();
    return 0;
}
