#pragma once

// When a page may pop a menu up. A popup menu takes the keyboard and the
// pointer of the whole session until it closes; a page that popped menus
// up on its own, again and again, would keep every other program from
// them. So a popup answers the user: it comes within a short while of a
// real key or button press in the window, and one press opens one popup.

#include <chrono>
#include <optional>

#include "base/expected.h"

namespace tessik::bridge::menu {

using InputTime = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds popup_answer_time{1000};

// input: the window's last user input; used: the input that opened the
// window's last popup. The error says why the popup is refused.
Status popup_allowed(std::optional<InputTime> input, std::optional<InputTime> used, InputTime now);

}  // namespace tessik::bridge::menu
