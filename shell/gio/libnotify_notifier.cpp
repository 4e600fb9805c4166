#include "shell/gio/libnotify_notifier.h"

#include <libnotify/notify.h>

#include <map>

#include "shell/gio/main_context.h"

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
    bool initialised = false;
    // The notification shown under each caller's id. Not owned: a posted
    // notification keeps itself alive until the daemon reports it closed.
    std::map<std::string, NotifyNotification*> shown;
};

namespace {

struct Pending {
    std::string id;
    std::vector<std::string> action_ids;
    Notifier::ResponseHandler on_response;
    bool answered = false;
    std::weak_ptr<LibnotifyNotifier::State> state;

    void answer(const NotificationResponse& response) {
        if (answered) return;
        answered = true;
        on_response(response);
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
    const std::size_t index = std::stoul(action.substr(std::char_traits<char>::length(button_prefix)));
    if (index < pending.action_ids.size()) {
        pending.answer({NotificationResponse::Kind::action, pending.action_ids[index]});
    }
}

void on_closed(NotifyNotification* notification, gpointer) {
    Pending& pending = pending_of(notification);
    pending.answer({});
    if (auto state = pending.state.lock()) {
        auto it = state->shown.find(pending.id);
        if (it != state->shown.end() && it->second == notification) state->shown.erase(it);
    }
    g_object_unref(notification);
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string app_name, std::string desktop_entry)
    : m_state(std::make_shared<State>()) {
    m_state->app_name = std::move(app_name);
    m_state->desktop_entry = std::move(desktop_entry);
}

LibnotifyNotifier::~LibnotifyNotifier() = default;

Status LibnotifyNotifier::post(const Notification& notification, ResponseHandler on_response) {
    return on_main_context<Status>([state = m_state, &notification, &on_response]() -> Status {
        if (!state->initialised) {
            if (!notify_init(state->app_name.c_str())) return fail("Cannot connect to the notification service");
            state->initialised = true;
        }
        NotifyNotification* shown =
            notify_notification_new(notification.title.c_str(), notification.body.c_str(), nullptr);
        auto* pending = new Pending{notification.id, {}, std::move(on_response), false, state};
        g_object_set_data_full(G_OBJECT(shown), pending_key, pending,
                               [](gpointer data) { delete static_cast<Pending*>(data); });
        notify_notification_set_hint_string(shown, "desktop-entry", state->desktop_entry.c_str());
        if (notification.sound) notify_notification_set_hint_string(shown, "sound-name", notification.sound->c_str());
        notify_notification_add_action(shown, body_action, notification.title.c_str(), on_action, nullptr, nullptr);
        for (const auto& action : notification.actions) {
            const std::string key = button_prefix + std::to_string(pending->action_ids.size());
            pending->action_ids.push_back(action.id);
            notify_notification_add_action(shown, key.c_str(), action.title.c_str(), on_action, nullptr, nullptr);
        }
        g_signal_connect(shown, "closed", G_CALLBACK(on_closed), nullptr);

        GError* error = nullptr;
        if (!notify_notification_show(shown, &error)) {
            std::string message = error && error->message ? error->message : "Cannot show the notification";
            g_clear_error(&error);
            // Refused: the handler must never hear of it.
            pending->answered = true;
            g_object_unref(shown);
            return fail(std::move(message));
        }
        if (auto earlier = state->shown.find(notification.id); earlier != state->shown.end()) {
            notify_notification_close(earlier->second, nullptr);
        }
        state->shown[notification.id] = shown;
        return {};
    });
}

void LibnotifyNotifier::remove(const std::string& id) {
    on_main_context<bool>([state = m_state, &id] {
        auto it = state->shown.find(id);
        // The handler hears of it when the daemon reports it closed.
        return it != state->shown.end() && notify_notification_close(it->second, nullptr);
    });
}

}  // namespace tessik::shell::gio
