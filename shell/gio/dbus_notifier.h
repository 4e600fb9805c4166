#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/desktop.h"
#include "shell/gio/bus_call.h"

namespace tessik::shell::gio {

// The program's icon as every notification carries it.
struct NotificationIcon {
    int width = 0;
    int height = 0;
    // width * height pixels of 8-bit RGBA, row after row.
    std::vector<std::uint8_t> rgba;
};

// Posts to the session's notification daemon (org.freedesktop.Notifications)
// over D-Bus. A click on the body is the daemon's "default" action; buttons
// travel under keys of our own, so a page action named "default" stays a
// button.
//
// Nothing here holds up the main loop: every call has a bounded timeout,
// Notify and CloseNotification are sent without blocking it, and the
// daemon's capabilities are asked once per daemon, by the posting thread,
// and forgotten when another process takes the daemon's name. The daemon's
// answers and signals arrive on the main loop, so a shown notification
// holds no thread while it waits, and responses are reported there.
// post() waits, on its own thread, for the daemon to take the notification
// or for the timeout; it refuses to run inside the main loop's dispatch.
class DbusNotifier final : public Notifier {
public:
    // app_name: the sender the daemon shows. desktop_entry: the program's
    // desktop entry ID without ".desktop", by which daemons group and
    // configure its notifications.
    DbusNotifier(std::string app_name, std::string desktop_entry, NotificationIcon icon = {},
                 std::chrono::milliseconds call_timeout = bus_call_timeout);
    // Lets go of the notifications still shown; their handlers are never
    // called, and the daemon's later answers find nothing.
    ~DbusNotifier() override;

    Status post(const Notification& notification, ResponseHandler on_response) override;
    void remove(const std::string& id) override;

    // Opaque; the bus callbacks refer to it weakly.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tessik::shell::gio
