/*
 * Turns paths into file URIs, asks the session's file manager in one blocking D-Bus call to show
 * them, and sorts the outcome into shown, silent or absent. A timeout is returned as an error,
 * while any other failure of the call goes on to the fallback launcher, which opens the parent
 * folders instead. Concurrent reveals share a counter under a mutex, which limits how many wait at
 * once.
 */
#include "shell/gio/dbus_file_manager.h"

#include <gio/gio.h>

#include <algorithm>

#include "shell/gio/bus_call.h"
#include "shell/gio/bus_failure.h"
#include "shell/gio/main_context.h"
#include "shell/glib/glib_ptr.h"

namespace tessik::shell::gio {

namespace {

Expected<std::vector<std::string>> file_uris(const std::vector<std::filesystem::path>& items) {
    std::vector<std::string> uris;
    for (const auto& item : items) {
        glib::Error error;
        const glib::Text uri{g_filename_to_uri(item.c_str(), nullptr, glib::out(error))};
        if (!uri) return fail(error ? error->message : "the path has no file URI");
        uris.emplace_back(uri.get());
    }
    return uris;
}

// How a ShowItems call ended.
enum class Shown { yes, not_answered, nobody_there };

struct ShowResult {
    Shown shown = Shown::yes;
    std::string failure;
};

ShowResult show_items(const std::vector<std::string>& uris, std::chrono::milliseconds timeout) {
    GError* error = nullptr;
    const glib::Owned<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)};
    if (!bus) return {Shown::nobody_there, bus_failure_text(error, "the session bus", timeout)};
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& uri : uris) g_variant_builder_add(&builder, "s", uri.c_str());
    // The empty startup id lets the file manager raise its window itself.
    const glib::Variant reply{g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &builder, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_msec(timeout),
        nullptr, &error)};
    if (!reply) {
        // A file manager that is there but silent would most likely be the
        // one the folders open in too: that is no fallback.
        const Shown shown = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ? Shown::not_answered
                                                                                    : Shown::nobody_there;
        // Has to follow the match above, because bus_failure_text frees the error.
        return {shown, bus_failure_text(error, "the file manager", timeout)};
    }
    return {};
}

}  // namespace

DbusFileManager::DbusFileManager(Launcher& fallback, std::chrono::milliseconds call_timeout)
    : m_fallback(fallback), m_timeout(call_timeout) {}

Status DbusFileManager::reveal(const std::vector<std::filesystem::path>& items) {
    if (on_the_main_loop()) return fail("the file manager is asked from a thread of its own, never from the main loop");
    auto uris = file_uris(items);
    if (!uris) return unexpected(uris.error());
    if (uris->empty()) return {};
    {
        // The lock covers the count and not the call, so a third reveal is refused at once while
        // two still wait.
        std::lock_guard lock(m_mutex);
        if (m_waiting >= max_waiting_reveals) {
            return fail("the file manager has not answered the requests before this one yet");
        }
        ++m_waiting;
    }
    ShowResult result = show_items(*uris, m_timeout);
    {
        std::lock_guard lock(m_mutex);
        // The slot is given back before the fallback runs, so opening folders does not count as
        // waiting.
        --m_waiting;
    }
    if (result.shown == Shown::yes) return {};
    if (result.shown == Shown::not_answered) return fail(std::move(result.failure));

    // Each folder opens once, in the order of its first item: /a/x, /b/y and /a/z open /a, then
    // /b. The first one that fails ends the loop with its error.
    std::vector<std::filesystem::path> folders;
    for (const auto& item : items) {
        auto folder = item.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const auto& folder : folders) {
        if (auto opened = m_fallback.open(folder.string(), std::nullopt); !opened) return opened;
    }
    return {};
}

}  // namespace tessik::shell::gio
