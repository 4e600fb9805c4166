"""A panel's status area on the session bus, for the tests.

    status_notifier_watcher.py watch LOG
        owns org.kde.StatusNotifierWatcher, writes each item registration to
        LOG as one JSON line {"service": ..., "sender": ...}, and each
        signal a registered item sends as {"signal": ..., "args": [...]};
        prints "ready" once the name is its own.
    status_notifier_watcher.py ask BUS_NAME QUESTION [ARGUMENT]
        asks the item on BUS_NAME as a host would and prints the answer as
        JSON: "properties" (the item's properties, each pixmap as
        [width, height, hex of its bytes]), "layout" (the menu's entries as
        [id, label]), "activate" (a left click on the item), "click" ID (the
        menu entry chosen), "event" ID NAME (any other menu event, such as
        "hovered").

Run by the system's python3 when the tests' interpreter lacks GObject
introspection.
"""
import json
import sys

from gi.repository import Gio, GLib

from bus_service import log_json, serve

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
TIMEOUT_MS = 20000


def watch(log_path):
    items = []

    def on_call(connection, sender, path, interface_name, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            items.append(sender + service if service.startswith("/") else service)
            log_json(log_path, {"service": service, "sender": sender})
            # What a host listens to, to know when to read the item again.
            connection.signal_subscribe(sender, ITEM, None, service if service.startswith("/") else None, None,
                                        Gio.DBusSignalFlags.NONE, on_signal)
        invocation.return_value(None)

    def on_signal(connection, sender, path, interface_name, signal, parameters):
        log_json(log_path, {"signal": signal, "args": parameters.unpack()})

    def on_property(connection, sender, path, interface_name, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    serve("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", WATCHER_XML, on_call, on_property)


def call(bus, name, path, interface, method, parameters, reply_type=None):
    return bus.call_sync(name, path, interface, method, parameters,
                         GLib.VariantType(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)


def ask(name, question, argument=None, *more):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if question == "properties":
        reply = call(bus, name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                     GLib.Variant("(s)", (ITEM,)), "(a{sv})")
        properties = reply.unpack()[0]
        for key in ("IconPixmap", "AttentionIconPixmap", "OverlayIconPixmap"):
            properties[key] = [[width, height, bytes(data).hex()] for width, height, data in properties[key]]
        title, pixmaps, tip_title, tip_text = properties["ToolTip"]
        properties["ToolTip"] = [title, len(pixmaps), tip_title, tip_text]
        return properties
    if question == "layout":
        revision, (root, root_properties, children) = call(
            bus, name, "/MenuBar", MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
        return {"root": [root, root_properties],
                "entries": [[child[0], child[1].get("label")] for child in children]}
    if question == "activate":
        call(bus, name, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
        return None
    if question in ("click", "event"):
        event = "clicked" if question == "click" else more[0]
        call(bus, name, "/MenuBar", MENU, "Event",
             GLib.Variant("(isvu)", (int(argument), event, GLib.Variant("s", ""), 0)))
        return None
    raise SystemExit(f"unknown question {question}")


if __name__ == "__main__":
    if sys.argv[1] == "watch":
        watch(sys.argv[2])
    else:
        print(json.dumps(ask(*sys.argv[2:])), flush=True)
