/*
 * Fills a buffer with random bytes piece by piece; an empty buffer succeeds without asking the
 * system.
 */
#include "base/entropy.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessik::base {

Status fill_random(std::span<std::uint8_t> out) {
    // getentropy takes at most 256 bytes a call.
    std::size_t done = 0;
    while (done < out.size()) {
        // For 600 bytes the pieces are 256, 256 and 88.
        std::size_t piece = std::min<std::size_t>(256, out.size() - done);
        if (getentropy(out.data() + done, piece) != 0) {
            return fail(std::string("the entropy source failed: ") + std::strerror(errno));
        }
        done += piece;
    }
    return {};
}

}  // namespace tessik::base
