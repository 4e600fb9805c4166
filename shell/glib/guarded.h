#pragma once

// Every function GLib calls back (a signal handler, an idle or timeout
// source, an asynchronous call's completion) runs the program's code
// through guarded(). An exception unwinding into GLib's C frames ends the
// process with std::terminate; here it is logged instead and the callback
// gives GLib a neutral answer. What the callback owed someone (a request's
// answer) is owed by an object that answers when it is dropped, so it is
// answered as the exception passes.
//
//   gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
//       return glib::guarded("a key press", FALSE, [&] { return handle(event); });
//   }

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace tessik::shell::glib {

namespace detail {
void report_escaped_exception(const char* where, const char* what);
}

// Runs body; when it throws, logs and returns fallback.
template <class R, class F>
R guarded(const char* where, R fallback, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (const std::exception& error) {
        detail::report_escaped_exception(where, error.what());
    } catch (...) {
        detail::report_escaped_exception(where, "an exception of an unknown type");
    }
    return fallback;
}

template <class F>
void guarded(const char* where, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& error) {
        detail::report_escaped_exception(where, error.what());
    } catch (...) {
        detail::report_escaped_exception(where, "an exception of an unknown type");
    }
}

}  // namespace tessik::shell::glib
