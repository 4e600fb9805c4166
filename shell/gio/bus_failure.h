#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>

namespace tessik::shell::gio {

// A failed call's error as the caller reports it, its remote error name
// stripped; who names the service that did not answer, for a timeout.
// Frees the error.
inline std::string bus_failure_text(GError* error, const std::string& who, std::chrono::milliseconds timeout) {
    if (!error) return who + " failed";
    std::string message;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        message = who + " did not answer within " + std::to_string(timeout.count()) + " ms";
    } else {
        g_dbus_error_strip_remote_error(error);
        message = error->message ? error->message : who + " failed";
    }
    g_error_free(error);
    return message;
}

}  // namespace tessik::shell::gio
