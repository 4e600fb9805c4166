/*
 * Serves a fixed list of entries as a menu over D-Bus. handle_call picks a branch by method name,
 * unpacks the arguments and builds the reply from the entries through layout and properties_of.
 * Ids come from the host, so they are checked with known before they index the list. Clicks go to
 * take_event, which runs the entry's callback on the calling thread after the reply has been
 * handed to GDBus. The entries are not changed here, so no call depends on an earlier one.
 */
#include "shell/gio/dbus_menu.h"

#include <cstring>

#include "shell/glib/glib_ptr.h"

namespace tessik::shell::gio {

namespace {

// Once the object is registered with this description, GDBus checks incoming argument types and
// outgoing replies against it. The format strings in handle_call and the types returned by
// property must therefore change together with these signatures.
constexpr const char* menu_xml = R"xml(<node><interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
    <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
    <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
    <arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
    <arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="ai" name="updatesNeeded" direction="out"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
  <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
</interface></node>)xml";

// A label as the host reads it: an underscore marks the access key, so a
// name's own underscores are doubled.
std::string menu_label(const std::string& text) {
    // Quit_now becomes Quit__now, which the host draws with one underscore and no access key.
    std::string label;
    for (char c : text) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

// The "&s" format borrows each string from the array and the vector copies it, so the result may
// outlive the variant. An empty array gives an empty vector, which wanted_property reads as a
// request for everything.
std::vector<std::string> strings_of(GVariant* array) {
    std::vector<std::string> strings;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    const gchar* text = nullptr;
    while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
    return strings;
}

// An empty list stands for all properties, as the menu protocol has it, and not for none.
bool wanted_property(const std::vector<std::string>& wanted, const char* name) {
    if (wanted.empty()) return true;
    for (const auto& each : wanted) {
        if (each == name) return true;
    }
    return false;
}

}  // namespace

GDBusInterfaceInfo* dbus_menu_interface() {
    // Parsed once and kept for the program's life, as GDBus keeps what it
    // registers.
    static GDBusInterfaceInfo* const info = [] {
        glib::Error error;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(menu_xml, glib::out(error));
        // The static holds this reference for good, so callers get a borrowed pointer and must not
        // release it.
        return g_dbus_interface_info_ref(node->interfaces[0]);
    }();
    return info;
}

// The id must already have passed known, since it indexes the entries unchecked: id 1 reads entry
// 0. Names in the wanted list that the item does not have are left out without an error. The
// dictionary returned is floating, so the caller either packs it into another variant or sinks it.
GVariant* DbusMenu::properties_of(gint32 id, const std::vector<std::string>& wanted) const {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
        if (wanted_property(wanted, "children-display")) {
            g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
        }
    } else {
        const auto& entry = m_entries[static_cast<std::size_t>(id) - 1];
        if (wanted_property(wanted, "label")) {
            g_variant_builder_add(&properties, "{sv}", "label",
                                  g_variant_new_string(menu_label(entry.label).c_str()));
        }
        if (wanted_property(wanted, "enabled")) {
            g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(TRUE));
        }
        if (wanted_property(wanted, "visible")) {
            g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
        }
    }
    return g_variant_builder_end(&properties);
}

// Two entries under the root give (0, root properties, [item 1, item 2]), each item with an empty
// child list of its own. Any other parent is a leaf and comes back without children.
GVariant* DbusMenu::layout(gint32 parent, const std::vector<std::string>& wanted) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (parent == 0) {
        for (std::size_t index = 0; index < m_entries.size(); ++index) {
            const auto id = static_cast<gint32>(index + 1);
            // The "@" formats take over the floating values passed to them, so neither the
            // properties nor the empty array needs an unref. The types have to match the format
            // exactly.
            GVariant* child = g_variant_new("(i@a{sv}@av)", id, properties_of(id, wanted),
                                            g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
            g_variant_builder_add(&children, "v", child);
        }
    }
    return g_variant_new("(i@a{sv}@av)", parent, properties_of(parent, wanted), g_variant_builder_end(&children));
}

// Events other than "clicked", and a click on the root, count as taken but run nothing. The range
// check comes before the index, so a bad id never reaches the entries.
bool DbusMenu::take_event(gint32 id, const gchar* event, guint32 timestamp) const {
    if (!known(id)) return false;
    if (id != 0 && std::strcmp(event, "clicked") == 0) {
        const auto& entry = m_entries[static_cast<std::size_t>(id) - 1];
        // The host's time of the click, which a window it brings up needs
        // to be let in front.
        if (entry.on_choose) entry.on_choose(Activation{{}, timestamp});
    }
    return true;
}

void DbusMenu::handle_call(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) const {
    if (std::strcmp(method, "GetLayout") == 0) {
        gint32 parent = 0;
        gint32 depth = 0;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        // "@as" hands back a new reference, which the holder releases on both ways out of this
        // branch.
        glib::Variant held(names);
        if (!known(parent)) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownId",
                                                       "no such menu item");
            return;
        }
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u@(ia{sv}av))", 1u, layout(parent, strings_of(names))));
    } else if (std::strcmp(method, "GetGroupProperties") == 0) {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        glib::Variant held_ids(ids);
        glib::Variant held_names(names);
        const auto wanted = strings_of(names);
        GVariantBuilder found;
        g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
        GVariantIter iter;
        g_variant_iter_init(&iter, ids);
        gint32 id = 0;
        while (g_variant_iter_next(&iter, "i", &id)) {
            // Unknown ids are left out and do not fail the call: with two entries, asking for 1
            // and 7 returns item 1 alone.
            if (known(id)) g_variant_builder_add(&found, "(i@a{sv})", id, properties_of(id, wanted));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&found)));
    } else if (std::strcmp(method, "GetProperty") == 0) {
        gint32 id = 0;
        const gchar* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        // The one-name list makes properties_of build just the property asked for. The result is
        // floating, so it is sunk to give the holder a real reference. An unknown id leaves the
        // holder empty and ends in the same error as an unknown name.
        glib::Variant properties(known(id) ? g_variant_ref_sink(properties_of(id, {name})) : nullptr);
        GVariant* value = properties ? g_variant_lookup_value(properties.get(), name, nullptr) : nullptr;
        if (!value) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownProperty",
                                                       "no such property");
            return;
        }
        // The reply takes its own reference to the value, so the one from the lookup is released
        // afterwards.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        g_variant_unref(value);
    } else if (std::strcmp(method, "Event") == 0) {
        gint32 id = 0;
        const gchar* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        g_variant_get(parameters, "(i&svu)", &id, &event, &data, &timestamp);
        glib::Variant held(data);
        // Answered first: what the entry does (ending the program) must not
        // keep the host waiting for the reply.
        if (!known(id)) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownId",
                                                       "no such menu item");
            return;
        }
        // Returning a value gives up this function's hold on the invocation, so nothing below may
        // touch it. The null stands for a reply without values.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        take_event(id, event, timestamp);
    } else if (std::strcmp(method, "EventGroup") == 0) {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        struct Taken {
            gint32 id;
            std::string event;
            guint32 timestamp;
        };
        // Events are gathered first so that the reply can go out before any callback runs. Each
        // name is copied because the borrowed text is not to be relied on once the iterator is
        // freed.
        std::vector<Taken> taken;
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const gchar* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
            // The "v" format yields a new reference on each pass, and the event data is not used.
            g_variant_unref(data);
            if (known(id)) {
                taken.push_back({id, event, timestamp});
            } else {
                // Bad ids are reported without stopping the good ones: with two entries, clicks on
                // 1 and 9 return 9 as an error and still run entry 1.
                g_variant_builder_add(&errors, "i", id);
            }
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        for (const auto& each : taken) take_event(each.id, each.event.c_str(), each.timestamp);
    } else if (std::strcmp(method, "AboutToShow") == 0) {
        // The entries are fixed, so the host never has to fetch the layout again before showing
        // the menu.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (std::strcmp(method, "AboutToShowGroup") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                      g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
        // Like the other branches, this one answers the invocation exactly once; a new branch must
        // do the same, or the host waits until its call times out.
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "no such method");
    }
}

// Each value is new and floating, for the caller to take over, and has the type the XML declares
// for it. IconThemePath is an empty string array, which the zero length allows to be built from
// null.
GVariant* DbusMenu::property(const gchar* name) const {
    if (std::strcmp(name, "Version") == 0) return g_variant_new_uint32(3);
    if (std::strcmp(name, "TextDirection") == 0) return g_variant_new_string("ltr");
    if (std::strcmp(name, "Status") == 0) return g_variant_new_string("normal");
    if (std::strcmp(name, "IconThemePath") == 0) return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

}  // namespace tessik::shell::gio
