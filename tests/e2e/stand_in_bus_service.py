"""A desktop service on the session bus, for the tests:

    stand_in_bus_service.py KIND answered|held LOG

KIND is "notifications" (owns org.freedesktop.Notifications),
"file-manager" (org.freedesktop.FileManager1) or "status-watcher"
(org.kde.StatusNotifierWatcher). Each call is written to LOG as it arrives
(one JSON line: method and arguments). "answered" answers every call with no value, as a
working file manager does; "held" answers only the notification server's
capability questions and keeps every other call unanswered, as a hung
program would. It prints "ready" once the name is its own.

Run by the system's python3 when the tests' interpreter lacks GObject
introspection.
"""
import sys

from gi.repository import GLib

from bus_service import log_json, serve

SERVICES = {
    "notifications": ("org.freedesktop.Notifications", "/org/freedesktop/Notifications", """
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/>
  </method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""),
    "file-manager": ("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", """
<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""),
    "status-watcher": ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
</interface></node>"""),
}

ANSWERS = {
    "GetCapabilities": GLib.Variant("(as)", (["actions", "body"],)),
    "GetServerInformation": GLib.Variant("(ssss)", ("silent", "tessik tests", "1", "1.2")),
}


def main(kind, mode, log_path):
    name, path, xml = SERVICES[kind]
    held = []

    def on_call(connection, sender, object_path, interface_name, method, parameters, invocation):
        log_json(log_path, {"method": method, "args": parameters.unpack()})
        if method in ANSWERS:
            invocation.return_value(ANSWERS[method])
        elif mode == "answered":
            invocation.return_value(None)
        else:
            # Kept, never answered: the caller's wait is all its own.
            held.append(invocation)

    serve(name, path, xml, on_call)


if __name__ == "__main__":
    main(*sys.argv[1:4])
