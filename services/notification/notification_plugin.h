#pragma once

#include "bridge/plugin.h"
#include "services/notification/notification_service.h"

namespace tessik::services::notification {

// Builds the plugin `notification`: its commands, and the page script that
// puts the page's web Notification API on top of them. Initialising takes
// the desktop's notifier, the page channels and the log from the context.
bridge::Plugin make_notification_plugin(NotificationSettings settings);

}  // namespace tessik::services::notification
