/*
 * Connects signal handlers and keeps each id beside a weak pointer to its instance, so that
 * disconnect_all touches only instances that still exist.
 */
#include "shell/gtk/gtk_signals.h"

namespace tessik::shell::gtk {

void SignalConnections::connect(gpointer instance, const char* signal, GCallback callback, gpointer data,
                                GConnectFlags flags) {
    auto connection = std::make_unique<Connection>(
        Connection{G_OBJECT(instance), g_signal_connect_data(instance, signal, callback, data, nullptr, flags)});
    // GObject nulls this field when the instance goes, which disconnect_all reads as nothing left
    // to disconnect.
    g_object_add_weak_pointer(connection->instance, reinterpret_cast<gpointer*>(&connection->instance));
    m_connections.push_back(std::move(connection));
}

void SignalConnections::disconnect_all() {
    for (auto& connection : m_connections) {
        if (!connection->instance) continue;
        g_signal_handler_disconnect(connection->instance, connection->id);
        // Must come before clear() frees the field GObject would otherwise still write to.
        g_object_remove_weak_pointer(connection->instance, reinterpret_cast<gpointer*>(&connection->instance));
    }
    m_connections.clear();
}

}  // namespace tessik::shell::gtk
