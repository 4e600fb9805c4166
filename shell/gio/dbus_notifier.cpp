#include "shell/gio/dbus_notifier.h"

#include <gio/gio.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "shell/activation.h"
#include "shell/gio/bus_failure.h"
#include "shell/gio/main_context.h"
#include "shell/gio/notify_parameters.h"
#include "shell/glib/guarded.h"

namespace tessik::shell::gio {

namespace {

constexpr const char* daemon_name = "org.freedesktop.Notifications";
constexpr const char* daemon_path = "/org/freedesktop/Notifications";
constexpr const char* daemon_interface = "org.freedesktop.Notifications";

// What a posted notification tells whoever posted it: once, on the main
// context.
class Pending {
public:
    Pending(std::vector<std::string> action_ids, Notifier::ResponseHandler on_response)
        : m_action_ids(std::move(action_ids)), m_on_response(std::move(on_response)) {}

    // The daemon's action key as the caller's response; nothing for a key
    // that is none of ours.
    std::optional<NotificationResponse> response_to(const std::string& key) const {
        if (key == body_action) return NotificationResponse{NotificationResponse::Kind::clicked, {}, {}};
        auto index = button_index(key);
        if (!index || *index >= m_action_ids.size()) return std::nullopt;
        return NotificationResponse{NotificationResponse::Kind::action, m_action_ids[*index], {}};
    }

    void answer(const NotificationResponse& response) {
        Notifier::ResponseHandler handler;
        {
            std::lock_guard lock(m_mutex);
            handler = std::move(m_on_response);
            m_on_response = nullptr;
        }
        // Let go of what the handler holds as soon as it has run.
        if (handler) handler(response);
    }

    void forget() {
        std::lock_guard lock(m_mutex);
        m_on_response = nullptr;
    }

private:
    const std::vector<std::string> m_action_ids;
    std::mutex m_mutex;
    Notifier::ResponseHandler m_on_response;
};

// One Notify call, between the thread that posts and the reply on the main
// context.
struct Posting {
    std::mutex mutex;
    bool answered = false;
    // The poster gave up waiting and reported a failure: a late success
    // must not stay on screen.
    bool abandoned = false;
    Status result;
};

std::string failure_text(GError* error, std::chrono::milliseconds timeout) {
    const bool nobody_there =
        error && error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
         error->code == G_DBUS_ERROR_SPAWN_FAILED || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
    std::string message = bus_failure_text(error, "the notification service", timeout);
    if (nobody_there) return "no notification service on the session bus (" + message + ")";
    return message;
}

// Takes a notification off the screen without waiting for the daemon.
void close_notification(GDBusConnection* bus, guint32 daemon_id, std::chrono::milliseconds timeout) {
    g_dbus_connection_call(bus, daemon_name, daemon_path, daemon_interface, "CloseNotification",
                           g_variant_new("(u)", daemon_id), nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_msec(timeout),
                           nullptr, nullptr, nullptr);
}

}  // namespace

struct DbusNotifier::State {
    NotifySender sender;
    std::chrono::milliseconds timeout;

    std::mutex mutex;
    // Everything below is guarded by mutex.
    GDBusConnection* bus = nullptr;
    guint action_subscription = 0;
    guint closed_subscription = 0;
    guint token_subscription = 0;
    guint owner_watch = 0;
    // The daemon's unique name as the watch last saw it; empty for none.
    std::string owner;
    // Whether the current daemon reads the body as markup, once asked.
    std::optional<bool> body_markup;
    // Counts the daemon's changes, so that an answer from the one before
    // is not cached for the next.
    std::uint64_t owner_changes = 0;
    struct Shown {
        std::string id;
        guint32 daemon_id = 0;
        std::shared_ptr<Pending> pending;
        // What the daemon sent ahead of the user's answer to this very
        // notification, for the window the answer brings up.
        std::string activation_token;
    };
    // Every notification the daemon has not reported closed yet, oldest
    // first.
    std::vector<Shown> shown;
    bool gone = false;

    std::shared_ptr<Pending> take_shown(guint32 daemon_id) {
        std::lock_guard lock(mutex);
        for (auto entry = shown.begin(); entry != shown.end(); ++entry) {
            if (entry->daemon_id != daemon_id) continue;
            auto pending = std::move(entry->pending);
            shown.erase(entry);
            return pending;
        }
        return nullptr;
    }
    // The notification's handler and the token kept for it.
    std::pair<std::shared_ptr<Pending>, std::string> find_shown(guint32 daemon_id) {
        std::lock_guard lock(mutex);
        for (const auto& entry : shown) {
            if (entry.daemon_id == daemon_id) return {entry.pending, entry.activation_token};
        }
        return {};
    }
    // false when no notification of ours has the id.
    bool keep_token(guint32 daemon_id, const std::string& token) {
        std::lock_guard lock(mutex);
        for (auto& entry : shown) {
            if (entry.daemon_id != daemon_id) continue;
            entry.activation_token = token;
            return true;
        }
        return false;
    }
};

namespace {

using State = DbusNotifier::State;
using WeakState = std::weak_ptr<State>;

void delete_weak_state(gpointer data) { delete static_cast<WeakState*>(data); }

// The daemon's signals, on the main context.
void handle_daemon_signal(const WeakState& weak, const gchar* signal, GVariant* parameters) {
    auto state = weak.lock();
    if (!state) return;
    if (std::strcmp(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 daemon_id = 0;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(u&s)", &daemon_id, &key);
        // Answered now; the close that follows finds it answered.
        auto [pending, token] = state->find_shown(daemon_id);
        if (pending) {
            if (auto response = pending->response_to(key)) {
                response->activation.token = std::move(token);
                pending->answer(*response);
            }
        }
    } else if (std::strcmp(signal, "ActivationToken") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        // Sent just before ActionInvoked for the same notification, to pass
        // on to the window the click brings up.
        guint32 daemon_id = 0;
        const gchar* text = nullptr;
        g_variant_get(parameters, "(u&s)", &daemon_id, &text);
        auto token = checked_activation_token(text);
        if (token && state->keep_token(daemon_id, *token)) {
            report_activation_token(*token, "received from a notification");
        }
    } else if (std::strcmp(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 daemon_id = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &daemon_id, &reason);
        if (auto pending = state->take_shown(daemon_id)) pending->answer({});
    }
}

void on_daemon_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                      GVariant* parameters, gpointer data) {
    glib::guarded("a notification daemon's signal",
                  [&] { handle_daemon_signal(*static_cast<WeakState*>(data), signal, parameters); });
}

// Another daemon (or none) answers now: it reads the body its own way, and
// the notifications of the one before can no longer be answered.
void daemon_owner_changed(const WeakState& weak, const std::string& owner) {
    auto state = weak.lock();
    if (!state) return;
    std::vector<State::Shown> lost;
    {
        std::lock_guard lock(state->mutex);
        if (owner == state->owner) return;
        // With no owner seen before (the watch's first report, or after the
        // last one left), what was shown and asked meanwhile was the new
        // owner's own.
        if (!state->owner.empty()) {
            lost = std::exchange(state->shown, {});
            state->body_markup.reset();
            ++state->owner_changes;
        }
        state->owner = owner;
    }
    for (auto& entry : lost) entry.pending->answer({});
}

void on_daemon_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    glib::guarded("a new notification daemon", [&] { daemon_owner_changed(*static_cast<WeakState*>(data), owner); });
}

void on_daemon_vanished(GDBusConnection*, const gchar*, gpointer data) {
    glib::guarded("the notification daemon's leaving",
                  [&] { daemon_owner_changed(*static_cast<WeakState*>(data), ""); });
}

// The session bus, with the daemon's signals and name watched on the main
// context; a reference of the caller's own.
Expected<GDBusConnection*> connection(const std::shared_ptr<State>& state) {
    std::lock_guard lock(state->mutex);
    if (!state->bus) {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) return fail("no notification service on the session bus (" + failure_text(error, state->timeout) + ")");
        state->bus = bus;
        // Subscriptions deliver to the calling thread's default context. A
        // posting thread has none of its own, so that is the global default
        // context, the main loop's. (Pushing it here would try to acquire
        // the context the main loop holds.)
        const std::pair<const char*, guint*> signals[] = {{"ActionInvoked", &state->action_subscription},
                                                           {"NotificationClosed", &state->closed_subscription},
                                                           {"ActivationToken", &state->token_subscription}};
        for (const auto& [signal, subscription] : signals) {
            *subscription = g_dbus_connection_signal_subscribe(bus, daemon_name, daemon_interface, signal, daemon_path,
                                                               nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_daemon_signal,
                                                               new WeakState(state), delete_weak_state);
        }
        state->owner_watch = g_bus_watch_name_on_connection(bus, daemon_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                            on_daemon_appeared, on_daemon_vanished,
                                                            new WeakState(state), delete_weak_state);
    }
    return static_cast<GDBusConnection*>(g_object_ref(state->bus));
}

// Asked once per daemon, by the posting thread with the bounded timeout,
// rather than through a library that reports a missing daemon only as a
// warning of its own: this way the one failure is the caller's to report.
Expected<bool> reads_body_markup(State& state, GDBusConnection* bus) {
    std::uint64_t asked_of;
    {
        std::lock_guard lock(state.mutex);
        if (state.body_markup) return *state.body_markup;
        asked_of = state.owner_changes;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, daemon_name, daemon_path, daemon_interface, "GetCapabilities",
                                                  nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                  timeout_msec(state.timeout), nullptr, &error);
    if (!reply) return fail(failure_text(error, state.timeout));
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    bool markup = false;
    const gchar* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability)) {
        if (std::strcmp(capability, "body-markup") == 0) markup = true;
    }
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    std::lock_guard lock(state.mutex);
    if (state.owner_changes == asked_of) state.body_markup = markup;
    return markup;
}

// A Notify call on its way; owned by the call's callback.
struct NotifyCall {
    WeakState state;
    GDBusConnection* bus;  // a reference of its own
    std::chrono::milliseconds timeout;
    std::string id;
    std::shared_ptr<Pending> pending;
    std::shared_ptr<Posting> posting;
    Finish finish;

    // Whatever happened to the answer, the poster stops waiting for it.
    ~NotifyCall() {
        finish();
        g_object_unref(bus);
    }
};

// The daemon's answer to Notify, on the main context: before any signal it
// sends about the notification, which the bus delivers in order.
void take_notify_reply(NotifyCall* call, GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    guint32 daemon_id = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &daemon_id);
        g_variant_unref(reply);
    }
    bool abandoned = false;
    {
        std::lock_guard lock(call->posting->mutex);
        call->posting->answered = true;
        abandoned = call->posting->abandoned;
        if (!reply) call->posting->result = fail(failure_text(error, call->timeout));
    }
    if (reply) {
        auto state = call->state.lock();
        std::vector<guint32> replaced;
        bool kept = false;
        if (state && !abandoned) {
            std::lock_guard lock(state->mutex);
            if (!state->gone) {
                // The caller's id names the notification it replaces.
                for (const auto& entry : state->shown) {
                    if (entry.id == call->id) replaced.push_back(entry.daemon_id);
                }
                state->shown.push_back({call->id, daemon_id, call->pending, {}});
                kept = true;
            }
        }
        // Reported as failed, or nobody left to hear of it: off the screen.
        if (!kept) close_notification(call->bus, daemon_id, call->timeout);
        for (guint32 earlier : replaced) close_notification(call->bus, earlier, call->timeout);
    }
}

void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    glib::guarded("the notification daemon's answer", [&] { take_notify_reply(call.get(), source, result); });
}

}  // namespace

DbusNotifier::DbusNotifier(std::string app_name, std::string desktop_entry, NotificationIcon icon,
                           std::chrono::milliseconds call_timeout)
    : m_state(std::make_shared<State>()) {
    m_state->sender.app_name = std::move(app_name);
    m_state->sender.desktop_entry = std::move(desktop_entry);
    if (complete(icon)) m_state->sender.icon = std::move(icon);
    m_state->timeout = call_timeout;
}

DbusNotifier::~DbusNotifier() {
    std::vector<State::Shown> shown;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->gone = true;
        shown = std::exchange(m_state->shown, {});
        if (m_state->bus) {
            g_dbus_connection_signal_unsubscribe(m_state->bus, m_state->action_subscription);
            g_dbus_connection_signal_unsubscribe(m_state->bus, m_state->closed_subscription);
            g_dbus_connection_signal_unsubscribe(m_state->bus, m_state->token_subscription);
            g_bus_unwatch_name(m_state->owner_watch);
            g_clear_object(&m_state->bus);
        }
    }
    for (auto& entry : shown) entry.pending->forget();
}

Status DbusNotifier::post(const Notification& notification, ResponseHandler on_response) {
    if (on_the_main_loop()) {
        return fail("notifications are posted from a thread of their own, never from the main loop");
    }
    auto bus = connection(m_state);
    if (!bus) return unexpected(bus.error());
    auto markup = reads_body_markup(*m_state, *bus);
    if (!markup) {
        g_object_unref(*bus);
        return unexpected(markup.error());
    }
    GVariant* parameters = g_variant_ref_sink(notify_parameters(m_state->sender, notification, *markup));
    std::vector<std::string> action_ids;
    for (const auto& action : notification.actions) action_ids.push_back(action.id);
    auto pending = std::make_shared<Pending>(std::move(action_ids), std::move(on_response));
    auto posting = std::make_shared<Posting>();

    // Sent from the main context, so that the answer arrives there ahead
    // of the daemon's signals about it.
    const auto timeout = m_state->timeout;
    Status waited = await_on_main_context(
        [state = WeakState(m_state), bus = *bus, parameters, timeout, id = notification.id, pending,
         posting](const Finish& finish) {
            auto* call = new NotifyCall{state, static_cast<GDBusConnection*>(g_object_ref(bus)), timeout, id, pending,
                                        posting, finish};
            g_dbus_connection_call(bus, daemon_name, daemon_path, daemon_interface, "Notify", parameters,
                                   G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, timeout_msec(timeout), nullptr,
                                   on_notify_reply, call);
        },
        // The bus gives up after timeout; the rest is for the main loop to
        // get to the answer.
        2 * timeout);
    g_variant_unref(parameters);
    g_object_unref(*bus);

    std::lock_guard lock(posting->mutex);
    if (!posting->answered) {
        posting->abandoned = true;
        pending->forget();
        return fail("the notification service did not take the notification: " + waited.error().message);
    }
    if (!posting->result) pending->forget();
    return posting->result;
}

void DbusNotifier::remove(const std::string& id) {
    std::vector<guint32> daemon_ids;
    GDBusConnection* bus = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->bus) return;
        for (const auto& entry : m_state->shown) {
            if (entry.id == id) daemon_ids.push_back(entry.daemon_id);
        }
        bus = static_cast<GDBusConnection*>(g_object_ref(m_state->bus));
    }
    // The handler hears of it when the daemon reports it closed.
    for (guint32 daemon_id : daemon_ids) close_notification(bus, daemon_id, m_state->timeout);
    g_object_unref(bus);
}

}  // namespace tessik::shell::gio
