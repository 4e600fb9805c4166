#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "base/expected.h"

namespace tessik::shell::gio {

// True inside the main loop's own dispatch, where waiting for another
// program would stop every window: calls that wait refuse to run there.
bool on_the_main_loop();

// Called by what finishes a piece of work begun on the main context.
using Finish = std::function<void()>;

// Runs start in GLib's default main context and waits until what it began
// calls finish there: at once when the caller owns that context or can take
// it (nobody runs the main loop), otherwise once the main loop gets to it.
// Objects whose signals arrive on the main loop are then only ever touched
// from there. finish may be called after the wait has given up; it then
// does nothing.
//
// Fails, rather than waiting, once the main loop has ended (see
// end_main_context_calls), when limit passes first, and when the caller is
// the main loop itself and start did not finish at once: waiting there
// would stop every window.
Status await_on_main_context(const std::function<void(Finish)>& start,
                             std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Runs work in the main context as await_on_main_context does and returns
// its result.
template <class T>
Expected<T> on_main_context(std::function<T()> work) {
    std::optional<T> result;
    Status ran = await_on_main_context([&](const Finish& finish) {
        result.emplace(work());
        finish();
    });
    if (!ran) return unexpected(ran.error());
    return std::move(*result);
}

// The main loop has ended and will not run again: calls still waiting for
// it fail now, and later ones at once. The program calls it once its loop
// has returned.
void end_main_context_calls();

}  // namespace tessik::shell::gio
