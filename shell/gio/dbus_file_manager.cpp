#include "shell/gio/dbus_file_manager.h"

#include <gio/gio.h>

#include <algorithm>

namespace tessik::shell::gio {

namespace {

Expected<std::vector<std::string>> file_uris(const std::vector<std::filesystem::path>& items) {
    std::vector<std::string> uris;
    for (const auto& item : items) {
        GError* error = nullptr;
        gchar* uri = g_filename_to_uri(item.c_str(), nullptr, &error);
        if (!uri) {
            std::string message = error->message;
            g_error_free(error);
            return fail(std::move(message));
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    return uris;
}

Status show_items(const std::vector<std::string>& uris) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::string message = error->message;
        g_error_free(error);
        return fail(std::move(message));
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& uri : uris) g_variant_builder_add(&builder, "s", uri.c_str());
    // The empty startup id lets the file manager raise its window itself.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &builder, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        std::string message = error->message;
        g_error_free(error);
        return fail(std::move(message));
    }
    g_variant_unref(reply);
    return {};
}

}  // namespace

DbusFileManager::DbusFileManager(Launcher& fallback) : m_fallback(fallback) {}

Status DbusFileManager::reveal(const std::vector<std::filesystem::path>& items) {
    auto uris = file_uris(items);
    if (!uris) return unexpected(uris.error());
    if (uris->empty() || show_items(*uris)) return {};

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
