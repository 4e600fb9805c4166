#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessik::shell::gio {

// A D-Bus service of the test's own on the session bus, served from a
// thread of its own so that the code under test may block on its calls.
// It records each call as "Method <parameters as GVariant text>" and
// answers with what `reply` returns for it (a floating value, or null for
// an empty answer). Calls of the methods named `unanswered` are recorded
// and never answered while the service runs, as by a hung program.
class BusService {
public:
    using Reply = std::function<GVariant*(const std::string& method, GVariant* parameters)>;

    BusService(std::string name, std::string path, std::string interface_xml, Reply reply,
               std::set<std::string> unanswered = {});
    ~BusService();

    std::vector<std::string> calls() const;
    // Emits a signal of the service's interface from its own connection.
    void emit(const std::string& signal, GVariant* parameters);

private:
    void serve();
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    std::string m_name;
    std::string m_path;
    std::string m_interface_xml;
    std::string m_interface;
    Reply m_reply;
    const std::set<std::string> m_unanswered;
    // The calls left unanswered, on the service's thread only.
    std::vector<GDBusMethodInvocation*> m_held;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready_changed;
    bool m_ready = false;
    std::vector<std::string> m_calls;
    std::thread m_thread;
};

}  // namespace tessik::shell::gio
