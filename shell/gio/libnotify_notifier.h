#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/desktop.h"

namespace tessik::shell::gio {

// The program's icon as every notification carries it.
struct NotificationIcon {
    int width = 0;
    int height = 0;
    // width * height pixels of 8-bit RGBA, row after row.
    std::vector<std::uint8_t> rgba;
};

// Posts through libnotify to the session's notification daemon. A click on
// the body is the daemon's "default" action; buttons travel under keys of
// our own, so a page action named "default" stays a button. The daemon's
// answers arrive on the GLib main loop as signals, so a shown notification
// holds no thread while it waits; every libnotify call is made there too
// and responses are reported there. post() from another thread waits for
// the main loop to hand the notification to the daemon.
class LibnotifyNotifier final : public Notifier {
public:
    // app_name: the sender the daemon shows. desktop_entry: the program's
    // desktop entry ID without ".desktop", by which daemons group and
    // configure its notifications.
    LibnotifyNotifier(std::string app_name, std::string desktop_entry, NotificationIcon icon = {});
    // Lets go of the notifications still shown; their handlers are never
    // called, and the daemon's later answers find nothing.
    ~LibnotifyNotifier() override;

    Status post(const Notification& notification, ResponseHandler on_response) override;
    void remove(const std::string& id) override;

    // Opaque; the notifications that are still shown refer to it weakly.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tessik::shell::gio
