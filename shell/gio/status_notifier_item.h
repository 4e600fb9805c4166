#pragma once

#include <chrono>
#include <memory>

#include "shell/gio/bus_call.h"
#include "shell/status_item.h"

namespace tessik::shell::gio {

// The item as a StatusNotifierItem on the session bus: the object
// /StatusNotifierItem on the connection's unique name, its menu exported as
// com.canonical.dbusmenu at /MenuBar, registered with whichever
// StatusNotifierWatcher owns the watcher's name, now and each time another
// one takes the name (a panel that restarts). Without a watcher it shows
// nothing and falls back to nothing else.
//
// Everything runs on the main context: the bus is reached and every call
// is sent without waiting, each bounded by call_timeout.
class StatusNotifierItem final : public StatusItem {
public:
    explicit StatusNotifierItem(std::chrono::milliseconds call_timeout = bus_call_timeout);
    ~StatusNotifierItem() override;

    void start(StatusItemContent content) override;
    bool shown() const override;
    void set_attention(bool wanted) override;

    // Opaque; the bus callbacks refer to it weakly.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tessik::shell::gio
