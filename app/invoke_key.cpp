/*
 * Draws random bytes and returns them as printable text, or passes on the failure.
 */
#include "app/invoke_key.h"

#include <array>
#include <cstdint>

#include "base/entropy.h"
#include "base/z85.h"

namespace tessik::app {

Expected<std::string> draw_invoke_key() {
    std::array<std::uint8_t, 16> bytes{};
    if (auto status = base::fill_random(bytes); !status) return unexpected(status.error());
    // Z85 needs a multiple of four bytes, which 16 is.
    return *base::z85_encode(bytes);
}

}  // namespace tessik::app
