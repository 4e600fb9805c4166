#include "shell/gio/libnotify_notifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <cstring>
#include <utility>

#include "shell/gio/main_context.h"
#include "shell/notification_markup.h"

namespace tessik::shell::gio {

namespace {

constexpr const char* body_action = "default";
constexpr const char* button_prefix = "button-";
constexpr const char* pending_key = "tessik-pending";

}  // namespace

// Touched on the main context only.
struct LibnotifyNotifier::State {
    std::string app_name;
    std::string desktop_entry;
    NotificationIcon icon;
    bool initialised = false;
    // Every notification the daemon has not reported closed yet, with the
    // caller's id, oldest first. Each holds a reference of its own until
    // the daemon reports it closed or the notifier goes.
    std::vector<std::pair<std::string, NotifyNotification*>> shown;
};

namespace {

struct Pending {
    std::string id;
    std::vector<std::string> action_ids;
    Notifier::ResponseHandler on_response;
    std::weak_ptr<LibnotifyNotifier::State> state;

    void answer(const NotificationResponse& response) {
        if (!on_response) return;
        // Let go of what the handler holds as soon as it has run.
        auto handler = std::move(on_response);
        on_response = nullptr;
        handler(response);
    }
};

Pending& pending_of(NotifyNotification* notification) {
    return *static_cast<Pending*>(g_object_get_data(G_OBJECT(notification), pending_key));
}

void on_action(NotifyNotification* notification, char* key, gpointer) {
    Pending& pending = pending_of(notification);
    const std::string action = key;
    if (action == body_action) {
        pending.answer({NotificationResponse::Kind::clicked, {}});
        return;
    }
    const std::size_t index = std::stoul(action.substr(std::strlen(button_prefix)));
    if (index < pending.action_ids.size()) {
        pending.answer({NotificationResponse::Kind::action, pending.action_ids[index]});
    }
}

void on_closed(NotifyNotification* notification, gpointer) {
    Pending& pending = pending_of(notification);
    pending.answer({});
    if (auto state = pending.state.lock()) {
        std::erase_if(state->shown, [notification](const auto& entry) { return entry.second == notification; });
    }
    g_object_unref(notification);
}

std::string failure_text(GError* error);

// Asked for each notification: the daemon may have been replaced by one
// that reads the body otherwise since the last. Asked directly rather than
// through libnotify, which reports a missing daemon only as a warning of
// its own; this way the one failure is the caller's to report.
Expected<bool> server_reads_body_markup() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* reply = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications",
                                                        "/org/freedesktop/Notifications",
                                                        "org.freedesktop.Notifications", "GetCapabilities", nullptr,
                                                        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                        &error)
                          : nullptr;
    if (bus) g_object_unref(bus);
    if (!reply) {
        std::string message = failure_text(error);
        g_clear_error(&error);
        return fail(std::move(message));
    }
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    bool markup = false;
    const gchar* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability)) {
        if (std::strcmp(capability, "body-markup") == 0) markup = true;
    }
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    return markup;
}

// The freedesktop "image-data" hint: width, height, row stride, alpha,
// bits per sample, channels, pixels.
GVariant* image_data(const NotificationIcon& icon) {
    GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.rgba.data(), icon.rgba.size(), 1);
    return g_variant_new("(iiibii@ay)", icon.width, icon.height, icon.width * 4, TRUE, 8, 4, pixels);
}

bool complete(const NotificationIcon& icon) {
    return icon.width > 0 && icon.height > 0 &&
           icon.rgba.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
}

std::string failure_text(GError* error) {
    if (!error) return "the notification service refused the notification";
    const bool nobody_there =
        error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
         error->code == G_DBUS_ERROR_SPAWN_FAILED || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
    g_dbus_error_strip_remote_error(error);
    std::string message = error->message ? error->message : "";
    if (nobody_there) return "no notification service on the session bus (" + message + ")";
    return message;
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string app_name, std::string desktop_entry, NotificationIcon icon)
    : m_state(std::make_shared<State>()) {
    m_state->app_name = std::move(app_name);
    m_state->desktop_entry = std::move(desktop_entry);
    if (complete(icon)) m_state->icon = std::move(icon);
}

LibnotifyNotifier::~LibnotifyNotifier() {
    on_main_context<bool>([state = m_state] {
        for (auto& [id, notification] : state->shown) {
            pending_of(notification).on_response = nullptr;
            g_signal_handlers_disconnect_by_func(notification, reinterpret_cast<gpointer>(on_closed), nullptr);
            g_object_unref(notification);
        }
        state->shown.clear();
        return true;
    });
}

Status LibnotifyNotifier::post(const Notification& notification, ResponseHandler on_response) {
    return on_main_context<Status>([state = m_state, &notification, &on_response]() -> Status {
        if (!state->initialised) {
            if (!notify_init(state->app_name.c_str())) return fail("Cannot connect to the notification service");
            state->initialised = true;
        }
        auto markup = server_reads_body_markup();
        if (!markup) return unexpected(markup.error());
        const std::string body = *markup ? escape_notification_markup(notification.body) : notification.body;
        NotifyNotification* shown = notify_notification_new(notification.title.c_str(), body.c_str(), nullptr);
        auto* pending = new Pending{notification.id, {}, std::move(on_response), state};
        g_object_set_data_full(G_OBJECT(shown), pending_key, pending,
                               [](gpointer data) { delete static_cast<Pending*>(data); });
        notify_notification_set_hint_string(shown, "desktop-entry", state->desktop_entry.c_str());
        if (!state->icon.rgba.empty()) notify_notification_set_hint(shown, "image-data", image_data(state->icon));
        if (notification.sound) notify_notification_set_hint_string(shown, "sound-name", notification.sound->c_str());
        notify_notification_add_action(shown, body_action, notification.title.c_str(), on_action, nullptr, nullptr);
        for (const auto& action : notification.actions) {
            const std::string key = button_prefix + std::to_string(pending->action_ids.size());
            pending->action_ids.push_back(action.id);
            notify_notification_add_action(shown, key.c_str(), action.title.c_str(), on_action, nullptr, nullptr);
        }
        // No data of its own: what the handler reads is the notification's,
        // and the notifier's state it reaches through a weak pointer. The
        // notifier's destructor disconnects it from every notification still
        // shown, so none reports to a handler the notifier has let go of.
        g_signal_connect(shown, "closed", G_CALLBACK(on_closed), nullptr);

        GError* error = nullptr;
        if (!notify_notification_show(shown, &error)) {
            std::string message = failure_text(error);
            g_clear_error(&error);
            // Refused: the handler must never hear of it.
            pending->on_response = nullptr;
            g_object_unref(shown);
            return fail(std::move(message));
        }
        for (auto& [id, earlier] : state->shown) {
            if (id == notification.id) notify_notification_close(earlier, nullptr);
        }
        state->shown.emplace_back(notification.id, shown);
        return {};
    });
}

void LibnotifyNotifier::remove(const std::string& id) {
    on_main_context<bool>([state = m_state, &id] {
        // The handler hears of it when the daemon reports it closed.
        for (auto& [shown_id, notification] : state->shown) {
            if (shown_id == id) notify_notification_close(notification, nullptr);
        }
        return true;
    });
}

}  // namespace tessik::shell::gio
