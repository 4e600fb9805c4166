/*
 * Puts an item with a menu into the desktop's status area over the session bus. start stores the
 * content and asks for the bus; once it arrives, export_item registers the item and menu objects
 * and then watches for a watcher, and each watcher that appears is asked to take the item. Its
 * answer sets registered_with, which shown reads. The GDBus callbacks reach the shared State
 * through weak pointers, so one that comes after the item's destruction finds nothing. Nothing
 * here locks the State, so the item has to be used on the thread whose main context delivers those
 * callbacks.
 */
#include "shell/gio/status_notifier_item.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/log.h"
#include "shell/activation.h"
#include "shell/gio/bus_failure.h"
#include "shell/gio/dbus_menu.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"

namespace tessik::shell::gio {

namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";

// GDBus checks calls against this description before the handlers run, so a method that is not
// declared, or arguments of another type, never reach handle_item_call. A property added here also
// needs a branch in item_property that returns exactly the declared type.
constexpr const char* item_xml = R"xml(<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate">
    <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
  </method>
  <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface></node>)xml";

// Parsed on the first call and kept for the life of the process. The item's interface has to stay
// the first one in item_xml, since interfaces[0] is what gets registered.
GDBusInterfaceInfo* item_interface_info() {
    static GDBusInterfaceInfo* const info = [] {
        glib::Error error;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(item_xml, glib::out(error));
        return g_dbus_interface_info_ref(node->interfaces[0]);
    }();
    return info;
}

// The picture as the item's pixmaps carry it: 32-bit ARGB, each pixel's
// bytes in network order (alpha, red, green, blue). An empty or incomplete
// picture is no pixmap at all.
GVariant* pixmaps(const RgbaImage& image) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    // The width is widened before the multiplication, so the product is computed in std::size_t
    // rather than in the narrower type of the sides.
    const std::size_t pixels = std::size_t{image.width} * image.height;
    if (pixels > 0 && image.rgba.size() == pixels * 4) {
        std::vector<std::uint8_t> argb(pixels * 4);
        // Moves alpha from the end of each pixel to its front: the bytes 10 20 30 FF become FF 10
        // 20 30. Writing single bytes gives network order whatever the machine's own byte order
        // is.
        for (std::size_t at = 0; at < pixels * 4; at += 4) {
            argb[at] = image.rgba[at + 3];
            argb[at + 1] = image.rgba[at];
            argb[at + 2] = image.rgba[at + 1];
            argb[at + 3] = image.rgba[at + 2];
        }
        // The array copies the bytes, so argb may go out of scope before the variant is sent.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(image.width), static_cast<gint32>(image.height),
                              bytes);
    }
    return g_variant_builder_end(&list);
}

}  // namespace

// The StatusNotifierItem holds the lasting reference. Callbacks lock a weak one for the length of
// a single call, which keeps the State whole even if the program destroys the item from within its
// own handler.
struct StatusNotifierItem::State {
    std::chrono::milliseconds timeout;
    StatusItemContent content;
    // Filled by the first start, and its presence is what makes a second start do nothing.
    std::optional<DbusMenu> menu;
    glib::Owned<GDBusConnection> bus;
    // Zero until GDBus has accepted the object; the same holds for the two ids below. Signals,
    // registration and the destructor test them before use.
    guint item_object = 0;
    guint menu_object = 0;
    guint watcher_watch = 0;
    // The watcher that took the item; empty while none has.
    std::string registered_with;
    // Counts the watchers seen, so that a late answer of one gone is not
    // taken for the current one's.
    std::uint64_t watcher_changes = 0;
    // Kept whether or not the item is exported yet, so a host that comes later reads the current
    // Status.
    bool attention = false;
    // The token the host handed over for the activation it is about to
    // ask for; taken by the next one.
    std::string activation_token;

    // The stored token is cleared even when the activation brings its own, so it serves one
    // activation at most. With "a" stored, an activation without a token leaves with "a"; one
    // carrying "b" keeps "b", and "a" is dropped.
    Activation take_activation(Activation activation) {
        std::string kept = std::exchange(activation_token, {});
        if (activation.token.empty()) activation.token = std::move(kept);
        return activation;
    }
};

namespace {

using ItemState = StatusNotifierItem::State;
using WeakItem = std::weak_ptr<ItemState>;

// Frees the WeakItem given as user data. Each registration and the name watch get a heap copy of
// their own, so each can be ended without touching the others.
void delete_weak_item(gpointer data) { delete static_cast<WeakItem*>(data); }

void emit_item_signal(ItemState& state, const char* signal, GVariant* parameters) {
    // Until the item is exported no host can know of it, so there is nobody to signal. The null
    // destination below broadcasts the signal instead of addressing one host.
    if (!state.bus || !state.item_object) return;
    g_dbus_connection_emit_signal(state.bus.get(), nullptr, item_path, item_interface, signal, parameters, nullptr);
}

GVariant* item_property(const ItemState& state, const gchar* name) {
    const auto& content = state.content;
    if (std::strcmp(name, "Category") == 0) return g_variant_new_string("ApplicationStatus");
    if (std::strcmp(name, "Id") == 0) return g_variant_new_string(content.id.c_str());
    if (std::strcmp(name, "Title") == 0) return g_variant_new_string(content.title.c_str());
    // The same two words go out with NewStatus in set_attention; a host may use either source, so
    // they have to agree.
    if (std::strcmp(name, "Status") == 0) return g_variant_new_string(state.attention ? "NeedsAttention" : "Active");
    if (std::strcmp(name, "WindowId") == 0) return g_variant_new_int32(0);
    if (std::strcmp(name, "IconPixmap") == 0) return pixmaps(content.icon);
    if (std::strcmp(name, "AttentionIconPixmap") == 0) return pixmaps(content.attention_icon);
    if (std::strcmp(name, "OverlayIconPixmap") == 0) return pixmaps({});
    // Named icons would have to be installed in the desktop's theme; the
    // pixmaps travel with the item.
    if (std::strcmp(name, "IconName") == 0 || std::strcmp(name, "OverlayIconName") == 0 ||
        std::strcmp(name, "AttentionIconName") == 0 || std::strcmp(name, "AttentionMovieName") == 0) {
        return g_variant_new_string("");
    }
    if (std::strcmp(name, "ToolTip") == 0) {
        // The "@" takes the finished variant from pixmaps as it is. Only the title is filled in;
        // the icon name, pixmaps and description stay empty.
        return g_variant_new("(s@a(iiay)ss)", "", pixmaps({}), content.title.c_str(), "");
    }
    if (std::strcmp(name, "ItemIsMenu") == 0) return g_variant_new_boolean(FALSE);
    if (std::strcmp(name, "Menu") == 0) return g_variant_new_object_path(menu_path);
    // Null marks a name without a branch above; on_item_property turns it into a D-Bus error.
    return nullptr;
}

// Each path answers the invocation exactly once, because the answering call also gives up the
// handler's reference to it. ContextMenu, SecondaryActivate and Scroll are answered and have no
// further effect.
void handle_item_call(ItemState& state, const gchar* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation) {
    if (std::strcmp(method, "ProvideXdgActivationToken") == 0) {
        const gchar* text = nullptr;
        // "&s" borrows the string from parameters, so text is valid only as long as they are.
        g_variant_get(parameters, "(&s)", &text);
        auto token = checked_activation_token(text);
        if (!token) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                       "not an activation token");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Reported before the next line moves the token away. A later token replaces one that has
        // not been used yet.
        report_activation_token(*token, "received from the status area");
        state.activation_token = std::move(*token);
        return;
    }
    // Answered before the program acts, so that the host never waits on it.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (std::strcmp(method, "Activate") == 0 && state.content.on_activate) {
        state.content.on_activate(state.take_activation({}));
    }
}

void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    glib::guarded("a call to the status item", [&] {
        // The locked pointer lives until handle_item_call returns, so on_activate, which is stored
        // inside the State, is not destroyed while it runs.
        auto state = static_cast<WeakItem*>(data)->lock();
        if (!state) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                       "the item is gone");
            return;
        }
        handle_item_call(*state, method, parameters, invocation);
    });
}

GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                           GError** error, gpointer data) {
    return glib::guarded("a property of the status item", static_cast<GVariant*>(nullptr), [&]() -> GVariant* {
        auto state = static_cast<WeakItem*>(data)->lock();
        GVariant* value = state ? item_property(*state, name) : nullptr;
        // GDBus treats a null value as failure and takes the reason from error, so a missing item
        // and an unknown name both have to set it.
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
    });
}

void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    glib::guarded("a call to the status item's menu", [&] {
        auto state = static_cast<WeakItem*>(data)->lock();
        if (!state || !state->menu) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                       "the menu is gone");
            return;
        }
        state->menu->handle_call(method, parameters, invocation);
    });
}

GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                           GError** error, gpointer data) {
    return glib::guarded("a property of the status item's menu", static_cast<GVariant*>(nullptr), [&]() -> GVariant* {
        auto state = static_cast<WeakItem*>(data)->lock();
        GVariant* value = state && state->menu ? state->menu->property(name) : nullptr;
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
    });
}

// The setter is null because item_xml declares every property read-only.
const GDBusInterfaceVTable item_vtable{on_item_call, on_item_property, nullptr, {}};
const GDBusInterfaceVTable menu_vtable{on_menu_call, on_menu_property, nullptr, {}};

// One RegisterStatusNotifierItem call on its way.
struct Registering {
    WeakItem state;
    // The value of watcher_changes when the call was sent; a different value on return means the
    // answer is out of date.
    std::uint64_t watcher;
    // The unique bus name that was asked, which becomes registered_with if it accepts.
    std::string owner;
};

void take_register_reply(Registering& call, GObject* source, GAsyncResult* result) {
    glib::Error error;
    // The result is collected before any early return, so the reply or the error is released on
    // each path.
    glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, glib::out(error)));
    auto state = call.state.lock();
    // If a call was sent at count 1, and its watcher then left and another appeared, the count is
    // 3 when the answer comes. It is dropped without a log entry and without marking the new
    // watcher as having accepted.
    if (!state || state->watcher_changes != call.watcher) return;
    if (!reply) {
        base::program_log().write(base::LogLevel::Warning,
                                  "the status area did not take the program's item: " +
                                      bus_failure_text(error.release(), "the status notifier watcher", state->timeout));
        return;
    }
    state->registered_with = call.owner;
}

void on_register_reply(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership first, so the call's data is freed however the answer turns out.
    std::unique_ptr<Registering> call(static_cast<Registering*>(data));
    glib::guarded("the status notifier watcher's answer", [&] { take_register_reply(*call, source, result); });
}

// Handles both directions: owner is the new watcher's unique name, or null when the watcher has
// left.
void watcher_changed(const WeakItem& weak, const gchar* owner) {
    auto state = weak.lock();
    if (!state) return;
    // Counted before the call is sent, so that Registering carries the new number. Clearing
    // registered_with makes shown false until the new watcher has accepted.
    ++state->watcher_changes;
    state->registered_with.clear();
    // The call below goes to the unique name and not to watcher_name, so it cannot reach a
    // successor that takes over the well-known name in the meantime.
    if (!owner || !state->item_object) return;
    // The unique name's object path: a watcher takes the caller's own name
    // for the service.
    g_dbus_connection_call(state->bus.get(), owner, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", item_path), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           timeout_msec(state->timeout), nullptr, on_register_reply,
                           new Registering{weak, state->watcher_changes, owner});
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    glib::guarded("a status notifier watcher", [&] { watcher_changed(*static_cast<WeakItem*>(data), owner); });
}

void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    glib::guarded("the status notifier watcher's leaving",
                  [&] { watcher_changed(*static_cast<WeakItem*>(data), nullptr); });
}

// The order matters: a watcher may look at the item as soon as it is told of it, so both objects
// are registered before the watch that leads to registration begins.
void export_item(const std::shared_ptr<ItemState>& state, GDBusConnection* bus) {
    state->bus = glib::retain(bus);
    glib::Error error;
    state->item_object = g_dbus_connection_register_object(state->bus.get(), item_path, item_interface_info(),
                                                           &item_vtable, new WeakItem(state), delete_weak_item,
                                                           glib::out(error));
    if (!state->item_object) {
        base::program_log().write(base::LogLevel::Warning,
                                  std::string("the program's status item cannot be exported: ") + error->message);
        return;
    }
    state->menu_object = g_dbus_connection_register_object(state->bus.get(), menu_path, dbus_menu_interface(),
                                                           &menu_vtable, new WeakItem(state), delete_weak_item,
                                                           glib::out(error));
    // Not fatal: the item is still announced without a working menu, and the zero id tells the
    // destructor that there is nothing to unregister.
    if (!state->menu_object) {
        base::program_log().write(base::LogLevel::Warning,
                                  std::string("the program's status item's menu cannot be exported: ") + error->message);
    }
    // The watch reports the present state first and each change after it, so a watcher that is
    // already running and one that starts or restarts later take the same route. The flags do not
    // ask the bus to launch one.
    state->watcher_watch = g_bus_watch_name_on_connection(state->bus.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                          on_watcher_appeared, on_watcher_vanished,
                                                          new WeakItem(state), delete_weak_item);
}

void on_item_bus(GObject*, GAsyncResult* result, gpointer data) {
    // Frees the copy made by start, also when the item was destroyed before the bus arrived.
    std::unique_ptr<WeakItem> weak(static_cast<WeakItem*>(data));
    glib::guarded("the session bus for the status item", [&] {
        glib::Error error;
        glib::Owned<GDBusConnection> bus(g_bus_get_finish(result, glib::out(error)));
        auto state = weak->lock();
        if (!state) return;
        if (!bus) {
            base::program_log().write(base::LogLevel::Warning,
                                      std::string("no session bus for the program's status item: ") + error->message);
            return;
        }
        export_item(state, bus.get());
    });
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(std::chrono::milliseconds call_timeout) : m_state(std::make_shared<State>()) {
    // Limits the registration call to the watcher; waiting for the session bus itself is not
    // bounded by it.
    m_state->timeout = call_timeout;
}

StatusNotifierItem::~StatusNotifierItem() {
    // Without a bus nothing was registered or watched. A registration still on its way is not
    // cancelled; its answer finds the State gone.
    if (!m_state->bus) return;
    if (m_state->watcher_watch) g_bus_unwatch_name(m_state->watcher_watch);
    if (m_state->item_object) g_dbus_connection_unregister_object(m_state->bus.get(), m_state->item_object);
    if (m_state->menu_object) g_dbus_connection_unregister_object(m_state->bus.get(), m_state->menu_object);
}

void StatusNotifierItem::start(StatusItemContent content) {
    // Even content with an empty menu sets m_state->menu, so the first call counts whatever it
    // held.
    if (m_state->menu) return;
    // A token handed over goes with the next choice too: a host may send
    // one before it shows the menu.
    std::vector<StatusItemEntry> entries = content.menu;
    for (auto& entry : entries) {
        // An entry without an action stays without one: wrapped, it would test as set while having
        // nothing to call.
        if (!entry.on_choose) continue;
        // The State owns the menu and the menu owns these callbacks, so a strong pointer here
        // would form a cycle and the State would never be freed.
        entry.on_choose = [weak = WeakItem(m_state), choose = std::move(entry.on_choose)](const Activation& activation) {
            auto state = weak.lock();
            choose(state ? state->take_activation(activation) : activation);
        };
    }
    m_state->menu.emplace(std::move(entries));
    // content.menu still holds the callbacks without the token step; choices have to go through
    // m_state->menu.
    m_state->content = std::move(content);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_item_bus, new WeakItem(m_state));
}

// True means that a watcher accepted the item, not that a host is drawing it. It turns false again
// when that watcher leaves.
bool StatusNotifierItem::shown() const { return !m_state->registered_with.empty(); }

void StatusNotifierItem::set_attention(bool wanted) {
    // Repeating the current value sends no signal. The flag changes before the signal goes out, so
    // a host that reads Status in response gets the new value.
    if (m_state->attention == wanted) return;
    m_state->attention = wanted;
    emit_item_signal(*m_state, "NewStatus", g_variant_new("(s)", wanted ? "NeedsAttention" : "Active"));
}

}  // namespace tessik::shell::gio
