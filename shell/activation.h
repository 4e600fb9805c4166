#pragma once

// What comes with a user's request to bring the program forward (a click on
// a notification, a second launch, the status item), passed on to the
// window system. A desktop that keeps windows from taking the focus on
// their own raises a window only with this proof that the user asked;
// without it the window merely flashes in the task bar.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::shell {

struct Activation {
    // The desktop's token for the request, as it came: an X11 startup
    // notification id ("..._TIME<time>") or a Wayland activation token.
    // Empty when none came.
    std::string token;
    // The window system's time of the user's action (an X server time);
    // 0 when the request did not say.
    std::uint32_t time = 0;

    bool operator==(const Activation&) const = default;
};

// The longest token taken from another program; a longer one is refused
// rather than passed on. Real ones are well under a hundred characters.
inline constexpr std::size_t max_activation_token = 1024;

// The token when it is one worth passing on: not empty, not too long, and
// printable ASCII only (a startup id travels in X11 client messages, where
// anything else would be mangled).
std::optional<std::string> checked_activation_token(std::string_view token);

// The time an X11 startup notification id ends with ("..._TIME<decimal>"),
// or nothing when it has none or one that is 0 or out of range.
std::optional<std::uint32_t> startup_id_time(std::string_view startup_id);

// Developer builds say where each token came from and when it reached the
// window system, so that the hand-over shows even where no window can take
// the focus (a compositor without a seat). Off until switched on, once at
// start.
void report_activation_tokens(bool on);
// "activation token <token> <what>", when switched on; any thread.
void report_activation_token(std::string_view token, std::string_view what);

}  // namespace tessik::shell
