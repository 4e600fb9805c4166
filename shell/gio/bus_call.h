#pragma once

#include <chrono>

namespace tessik::shell::gio {

// The longest the program waits for another program's answer on the
// session bus. GDBus's own default is 25 s, long enough for a user to give
// up on the program; a daemon or file manager that is merely busy answers
// well within this.
inline constexpr std::chrono::milliseconds bus_call_timeout{5000};

inline int timeout_msec(std::chrono::milliseconds timeout) { return static_cast<int>(timeout.count()); }

}  // namespace tessik::shell::gio
