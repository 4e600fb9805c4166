#pragma once

#include <glib.h>

#include <functional>
#include <future>

namespace tessik::shell::gio {

// Runs work in GLib's default main context and returns its result: at once
// when the caller owns that context or can take it, otherwise once the
// main loop gets to it. Objects whose signals arrive on the main loop are
// then only ever touched from there.
template <class T>
T on_main_context(std::function<T()> work) {
    struct Call {
        std::function<T()> work;
        std::promise<T> result;
    };
    Call call{std::move(work), {}};
    auto done = call.result.get_future();
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<Call*>(data);
            call->result.set_value(call->work());
            return G_SOURCE_REMOVE;
        },
        &call);
    return done.get();
}

}  // namespace tessik::shell::gio
