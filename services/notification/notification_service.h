#pragma once

// Posting the page's notifications and reporting the user's answers. A
// notification is posted by the command's own thread of the blocking pool,
// which waits only until the desktop has taken or refused it (a bounded
// time); the answer arrives later on the main thread, so no thread waits
// for the user however many notifications are shown.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/log.h"
#include "services/notification/notification_data.h"
#include "services/notification/notification_state.h"
#include "shell/desktop.h"

namespace tessik::services::notification {

inline constexpr const char* action_performed = "actionPerformed";

// The page's name for the system's default notification sound.
inline constexpr const char* default_sound = "NSUserNotificationDefaultSoundName";

struct NotificationSettings {
    // The title of a notification that names none.
    std::string product_name = "Tessik";
    // Brings the main window to the front, on the main thread: a click on a
    // notification or one of its buttons does, as it activates the
    // application on other systems. It gets what the desktop gave with the
    // click, for the window system.
    std::function<void(const shell::Activation&)> bring_forward;
};

// Whether the page is to hear of the user's answer: when it has registered
// action types, or listens for "actionPerformed".
bool waits_for_response(const NotificationState& state);

// The sound theme name for the page's sound; nothing plays no sound.
std::optional<std::string> sound_theme_name(const std::optional<std::string>& page_sound);

class NotificationService {
public:
    explicit NotificationService(NotificationSettings settings);

    // What the application hands the plugin when it is built.
    void attach(std::shared_ptr<shell::Notifier> notifier, const base::Logger& log);

    NotificationState& state() { return *m_state; }

    // Builds the notification and posts it; returns once the desktop has
    // taken or refused it. Not for the main thread: the desktop may take a
    // while. A failure is the caller's to report, and leaves a line in the
    // log.
    Status notify(const NotificationData& data);

private:
    Status post(const shell::Notification& notification, shell::Notifier::ResponseHandler on_response);

    NotificationSettings m_settings;
    std::shared_ptr<NotificationState> m_state = std::make_shared<NotificationState>();
    std::shared_ptr<shell::Notifier> m_notifier;
    const base::Logger* m_log = &base::program_log();
    std::atomic<std::uint64_t> m_last_key{0};
    // One line for a run of failures (no daemon on the bus), not one per
    // notification the page sends meanwhile.
    std::atomic<bool> m_failing{false};
};

}  // namespace tessik::services::notification
