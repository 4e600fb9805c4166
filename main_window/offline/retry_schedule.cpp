/*
 * Works out the pause before the next load attempt by doubling from the first delay up to a cap.
 */
#include "main_window/offline/retry_schedule.h"

#include <algorithm>

namespace tessik::main_window {

namespace {
constexpr std::chrono::milliseconds first_delay{1000};
constexpr std::chrono::milliseconds longest_delay{30000};
}  // namespace

std::chrono::milliseconds retry_delay(unsigned failures) {
    std::chrono::milliseconds delay = first_delay;
    // Ends at the cap, so at most five doublings run whatever the count; 32 s is cut to 30.
    for (unsigned failure = 1; failure < failures && delay < longest_delay; ++failure) delay *= 2;
    return std::min(delay, longest_delay);
}

}  // namespace tessik::main_window
