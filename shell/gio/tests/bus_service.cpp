/*
 * Runs a small D-Bus service on a thread of its own, with its own main context and bus connection.
 * The constructor starts that thread and blocks until it has connected and asked for the name.
 * From then on incoming calls are recorded and answered on the service thread, while the owner
 * reads the record or emits signals from another. The record is shared under the mutex; held calls
 * stay on the service thread.
 */
#include "shell/gio/tests/bus_service.h"

#include <stdexcept>

namespace tessik::shell::gio {

BusService::BusService(std::string name, std::string path, std::string interface_xml, Reply reply,
                       std::set<std::string> unanswered)
    : m_name(std::move(name)), m_path(std::move(path)), m_interface_xml(std::move(interface_xml)),
      m_reply(std::move(reply)), m_unanswered(std::move(unanswered)) {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this] { serve(); });
    std::unique_lock lock(m_mutex);
    // The flag keeps a notification sent before this wait begins from being lost.
    m_ready_changed.wait(lock, [this] { return m_ready; });
    if (!m_connection) throw std::runtime_error("cannot serve " + m_name);
}

BusService::~BusService() {
    g_main_loop_quit(m_loop);
    m_thread.join();
    // Only after the join, since the thread uses both the loop and its context until it ends.
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void BusService::serve() {
    // GIO dispatches an object's calls in the context that was the thread default at registration,
    // so this must precede it for on_call to run here.
    g_main_context_push_thread_default(m_context);
    GError* error = nullptr;
    // A connection of its own, so that the code under test calls it over
    // the bus as it would call another process.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* connection = address ? g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error) : nullptr;
    g_free(address);
    g_clear_error(&error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(m_interface_xml.c_str(), nullptr);
    if (connection && node) {
        m_interface = node->interfaces[0]->name;
        static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
        // Registered before the name is requested, so that a caller who finds the name also finds
        // the object.
        g_dbus_connection_register_object(connection, m_path.c_str(), node->interfaces[0], &vtable, this, nullptr,
                                          nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", m_name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (owned) g_variant_unref(owned);
    }
    if (node) g_dbus_node_info_unref(node);
    {
        std::lock_guard lock(m_mutex);
        m_connection = connection;
        m_ready = true;
    }
    m_ready_changed.notify_all();
    if (connection) g_main_loop_run(m_loop);
    // Answered at last, so that nothing is left waiting on the bus.
    for (auto* invocation : m_held) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "gone");
    }
    if (connection) g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    if (connection) g_object_unref(connection);
    g_main_context_pop_thread_default(m_context);
}

void BusService::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<BusService*>(data);
    // Without type annotations: a lone uint32 7 prints as "(7,)", giving the record
    // "CloseNotification (7,)".
    gchar* text = g_variant_print(parameters, FALSE);
    {
        std::lock_guard lock(self->m_mutex);
        // Recorded before the answer goes out, so a caller that has its reply finds the call in
        // calls().
        self->m_calls.push_back(std::string(method) + " " + text);
    }
    g_free(text);
    if (self->m_unanswered.contains(method)) {
        self->m_held.push_back(invocation);
        return;
    }
    // Takes over the invocation and a floating reply; null is sent as an empty tuple.
    g_dbus_method_invocation_return_value(invocation, self->m_reply(method, parameters));
}

std::vector<std::string> BusService::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// With no destination the signal is broadcast. Emitted from within a reply function, it leaves
// ahead of that call's answer.
void BusService::emit(const std::string& signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(m_connection, nullptr, m_path.c_str(), m_interface.c_str(), signal.c_str(),
                                  parameters, nullptr);
    g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
}

}  // namespace tessik::shell::gio
