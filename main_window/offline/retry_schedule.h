#pragma once

#include <chrono>

namespace tessik::main_window {

// How long to wait before trying again after `failures` failed loads in a
// row (at least one): a second, doubling each time, never more than half a
// minute. A server that is down for long is asked twice a minute, and one
// back after a short outage is found within seconds.
std::chrono::milliseconds retry_delay(unsigned failures);

}  // namespace tessik::main_window
