#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/desktop.h"
#include "shell/gio/dbus_notifier.h"

namespace tessik::shell::gio {

// The daemon's action key for a click on the body.
inline constexpr const char* body_action = "default";
// Buttons go as "button-<index>", never under the page's own ids.
inline constexpr const char* button_prefix = "button-";

struct NotifySender {
    std::string app_name;
    std::string desktop_entry;
    // Empty for none.
    NotificationIcon icon;
};

// The arguments of org.freedesktop.Notifications.Notify for notification, a
// floating "(susssasa{sv}i)"; body_markup: the daemon reads the body as
// markup, so the page's text is escaped for it.
GVariant* notify_parameters(const NotifySender& sender, const Notification& notification, bool body_markup);

// The index of the button the daemon names by key, if key is one of ours.
std::optional<std::size_t> button_index(const std::string& key);

// Whether icon holds all the pixels it claims.
bool complete(const NotificationIcon& icon);

}  // namespace tessik::shell::gio
