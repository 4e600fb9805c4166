/*
 * Turns a notification into the arguments of the daemon's Notify call, and an action key from the
 * daemon back into a button's position. Each button is written under button_prefix plus its index
 * in notification.actions, and button_index parses the same form, so the two must change together.
 */
#include "shell/gio/notify_parameters.h"

#include <charconv>
#include <cstring>

#include "shell/notification_markup.h"

namespace tessik::shell::gio {

namespace {

// The freedesktop "image-data" hint: width, height, row stride, alpha,
// bits per sample, channels, pixels.
GVariant* image_data(const NotificationIcon& icon) {
    GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.rgba.data(), icon.rgba.size(), 1);
    return g_variant_new("(iiibii@ay)", icon.width, icon.height, icon.width * 4, TRUE, 8, 4, pixels);
}

}  // namespace

bool complete(const NotificationIcon& icon) {
    // The sign checks come first because a negative side would become a huge std::size_t in the
    // casts. A 2 by 3 icon needs 24 bytes; the default 0 by 0 icon is refused although its empty
    // vector would match the product.
    return icon.width > 0 && icon.height > 0 &&
           icon.rgba.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
}

GVariant* notify_parameters(const NotifySender& sender, const Notification& notification, bool body_markup) {
    const std::string body = body_markup ? escape_notification_markup(notification.body) : notification.body;
    GVariantBuilder actions;
    // One flat list in which key and label alternate. The final g_variant_new consumes this
    // builder and hints.
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", body_action);
    g_variant_builder_add(&actions, "s", notification.title.c_str());
    for (std::size_t index = 0; index < notification.actions.size(); ++index) {
        g_variant_builder_add(&actions, "s", (button_prefix + std::to_string(index)).c_str());
        g_variant_builder_add(&actions, "s", notification.actions[index].title.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(sender.desktop_entry.c_str()));
    if (complete(sender.icon)) g_variant_builder_add(&hints, "{sv}", "image-data", image_data(sender.icon));
    if (notification.sound) {
        g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(notification.sound->c_str()));
    }
    // Replaces nothing (0), no icon name: the icon travels as image-data;
    // the daemon's own expiry (-1).
    return g_variant_new("(susssasa{sv}i)", sender.app_name.c_str(), 0u, "", notification.title.c_str(), body.c_str(),
                         &actions, &hints, -1);
}

std::optional<std::size_t> button_index(const std::string& key) {
    const std::size_t prefix = std::strlen(button_prefix);
    if (key.size() <= prefix || key.compare(0, prefix, button_prefix) != 0) return std::nullopt;
    std::size_t index = 0;
    const char* end = key.data() + key.size();
    auto [stopped, error] = std::from_chars(key.data() + prefix, end, index);
    // Parsing must use up the whole key: "button-2" gives 2, while "button-2x" and a number too
    // large for std::size_t give nothing.
    if (error != std::errc() || stopped != end) return std::nullopt;
    return index;
}

}  // namespace tessik::shell::gio
