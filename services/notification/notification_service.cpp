/*
 * Turns the page's notification data into a desktop notification, posts it, and routes the user's
 * answer back to the page. notify() decides at posting time whether the page will hear of the
 * answer and, if so, stores the echoed data in the response handler; the handler looks up the
 * listening channels only when the answer arrives. attach() has to come before notify(), because
 * without a notifier every post fails.
 */
#include "services/notification/notification_service.h"

namespace tessik::services::notification {

namespace {

using Response = shell::NotificationResponse;

// Called on the main thread, once per notification. payload: the page's
// notification data as the event echoes it, when the page is to hear of
// the answer.
shell::Notifier::ResponseHandler response_handler(std::shared_ptr<NotificationState> state,
                                                  std::function<void(const shell::Activation&)> bring_forward,
                                                  std::optional<Json> payload) {
    // The handler shares ownership of the state and holds its own copy of bring_forward, so it
    // does not depend on the service still existing when the user answers.
    return [state = std::move(state), bring_forward = std::move(bring_forward),
            payload = std::move(payload)](const Response& response) {
        // Closed, timed out or ignored: nothing to report.
        if (response.kind == Response::Kind::dismissed) return;
        if (bring_forward) bring_forward(response.activation);
        if (!payload) return;
        const Json event = {
            {"actionId", response.kind == Response::Kind::clicked ? std::string("tap") : response.action_id},
            {"inputValue", nullptr},
            {"notification", *payload},
        };
        // Listeners are looked up now, not at posting: one removed meanwhile gets nothing, and one
        // added meanwhile is served if a payload was stored.
        for (auto& channel : state->listeners_of(action_performed)) channel.send(bridge::Payload{event});
    };
}

}  // namespace

bool waits_for_response(const NotificationState& state) {
    return state.has_action_types() || state.has_listener(action_performed);
}

std::optional<std::string> sound_theme_name(const std::optional<std::string>& page_sound) {
    // An absent sound never equals the default name, so it falls through and stays absent. Other
    // names pass unchanged.
    if (page_sound == default_sound) return "message-new-instant";
    return page_sound;
}

NotificationService::NotificationService(NotificationSettings settings) : m_settings(std::move(settings)) {}

void NotificationService::attach(std::shared_ptr<shell::Notifier> notifier, const base::Logger& log) {
    m_notifier = std::move(notifier);
    // Only the address is kept, so the logger must outlive this service.
    m_log = &log;
}

Status NotificationService::notify(const NotificationData& data) {
    shell::Notification notification;
    // A key of its own for each: a page's `id` names no notification to
    // replace, and two notifications may share it.
    notification.id = std::to_string(++m_last_key);
    // Only an absent or null title falls back to the product name; an empty string is kept.
    notification.title = data.text("title").value_or(m_settings.product_name);
    notification.body = data.text("body").value_or("");
    notification.sound = sound_theme_name(data.text("sound"));
    std::optional<Json> payload;
    if (waits_for_response(*m_state)) {
        if (auto type = data.text("actionTypeId")) {
            for (auto& action : m_state->actions_of(*type)) notification.actions.push_back({action.id, action.title});
        }
        payload = data.echo();
    }
    return post(notification, response_handler(m_state, m_settings.bring_forward, std::move(payload)));
}

Status NotificationService::post(const shell::Notification& notification,
                                 shell::Notifier::ResponseHandler on_response) {
    Status posted = m_notifier ? m_notifier->post(notification, std::move(on_response))
                               : fail("this desktop offers no notifications");
    if (posted) {
        m_failing = false;
        return posted;
    }
    // exchange() returns the previous value, so only the first failure of a run is logged.
    // Failure, failure, success, failure writes two lines, while the caller gets an error all
    // three times.
    if (!m_failing.exchange(true)) {
        m_log->write(base::LogLevel::Error, "cannot show a notification: " + posted.error().message);
    }
    return fail("cannot show the notification: " + posted.error().message);
}

}  // namespace tessik::services::notification
