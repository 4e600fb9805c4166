#pragma once

// How the backend's signal handlers are connected, so that none runs after
// the C++ object its data points to is gone: either the data belongs to the
// handler and goes with it (connect_owning), or the object keeps the ids of
// its handlers and disconnects them when it goes (SignalConnections).

#include <glib-object.h>

#include <memory>
#include <vector>

namespace tessik::shell::gtk {

// The handlers of one C++ object, disconnected by its destructor or
// earlier by disconnect_all. An instance may go first, when GTK destroys a
// widget on its own: a weak pointer notes that, and its handlers went with
// it.
class SignalConnections {
public:
    SignalConnections() = default;
    SignalConnections(const SignalConnections&) = delete;
    SignalConnections& operator=(const SignalConnections&) = delete;
    ~SignalConnections() { disconnect_all(); }

    void connect(gpointer instance, const char* signal, GCallback callback, gpointer data,
                 GConnectFlags flags = GConnectFlags(0));
    void disconnect_all();

private:
    struct Connection {
        GObject* instance;
        gulong id;
    };
    // Each at an address of its own, for the weak pointer.
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// A handler whose data is its own: the data is deleted when the handler is
// disconnected or its instance goes.
template <class T>
void connect_owning(gpointer instance, const char* signal, GCallback callback, T* data) {
    g_signal_connect_data(instance, signal, callback, data,
                          [](gpointer owned, GClosure*) { delete static_cast<T*>(owned); }, GConnectFlags(0));
}

}  // namespace tessik::shell::gtk
