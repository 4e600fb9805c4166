"""A desktop service on the session bus that takes calls and never answers
the ones that matter, as a hung program would: "notifications" owns
org.freedesktop.Notifications, answers GetCapabilities and
GetServerInformation and holds every Notify and CloseNotification;
"file-manager" owns org.freedesktop.FileManager1 and holds every call;
"status-watcher" owns org.kde.StatusNotifierWatcher and holds every
registration. Each
call is written to the log file named on the command line (one JSON line:
method and arguments) as it arrives. It prints "ready" once the name is its
own.

Run by the system's python3 when the tests' interpreter lacks GObject
introspection.
"""
import json
import sys

from gi.repository import Gio, GLib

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


def main(kind, log_path):
    name, path, xml = SERVICES[kind]
    loop = GLib.MainLoop()
    interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    held = []

    def on_call(connection, sender, object_path, interface_name, method, parameters, invocation):
        with open(log_path, "a") as log:
            log.write(json.dumps({"method": method, "args": parameters.unpack()}) + "\n")
        if method in ANSWERS:
            invocation.return_value(ANSWERS[method])
        else:
            # Kept, never answered: the caller's wait is all its own.
            held.append(invocation)

    def on_bus(connection, bus_name):
        connection.register_object(path, interface, on_call, None, None)

    def on_name(connection, bus_name):
        print("ready", flush=True)

    def on_lost(connection, bus_name):
        print("lost", flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    loop.run()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
