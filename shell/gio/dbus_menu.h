#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "shell/status_item.h"

namespace tessik::shell::gio {

// A flat menu exported as com.canonical.dbusmenu, the menu a status area
// draws for an item: GetLayout, GetGroupProperties, GetProperty, Event,
// EventGroup, AboutToShow and AboutToShowGroup, and the properties a host
// reads. Entry i has id i + 1; id 0 is the root. The menu never changes,
// so its revision stays 1 and it never signals an update.
class DbusMenu {
public:
    explicit DbusMenu(std::vector<StatusItemEntry> entries) : m_entries(std::move(entries)) {}

    // Answers a call of the interface on the main context.
    void handle_call(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) const;
    // A property of the interface, or nothing for an unknown name.
    GVariant* property(const gchar* name) const;

private:
    GVariant* layout(gint32 parent, const std::vector<std::string>& wanted) const;
    GVariant* properties_of(gint32 id, const std::vector<std::string>& wanted) const;
    // Runs the entry a "clicked" event names, with the host's time of the
    // click; false for an unknown id.
    bool take_event(gint32 id, const gchar* event, guint32 timestamp) const;
    bool known(gint32 id) const { return id >= 0 && static_cast<std::size_t>(id) <= m_entries.size(); }

    std::vector<StatusItemEntry> m_entries;
};

// The interface's description, for registering the object.
GDBusInterfaceInfo* dbus_menu_interface();

}  // namespace tessik::shell::gio
