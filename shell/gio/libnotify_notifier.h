#pragma once

#include <memory>
#include <string>

#include "shell/desktop.h"

namespace tessik::shell::gio {

// Posts through libnotify to the session's notification daemon. A click on
// the body is the daemon's "default" action; buttons travel under keys of
// our own, so a page action named "default" stays a button. The daemon's
// answers arrive on the GLib main loop, so every libnotify call is made
// there too and responses are reported there; post() from another thread
// waits for the main loop to take it.
class LibnotifyNotifier final : public Notifier {
public:
    // app_name: the sender the daemon shows. desktop_entry: the program's
    // desktop entry ID without ".desktop", from which daemons take its icon.
    LibnotifyNotifier(std::string app_name, std::string desktop_entry);
    ~LibnotifyNotifier() override;

    Status post(const Notification& notification, ResponseHandler on_response) override;
    void remove(const std::string& id) override;

    // Opaque; the notifications that are still shown refer to it weakly.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tessik::shell::gio
