"""What every stand-in desktop service of the tests does on the session bus:
own its name, serve one object, print "ready" once the name is its own (or
"lost" if another process has it) and write what it sees to a log as JSON
lines."""
import json

from gi.repository import Gio, GLib


def log_json(log_path, entry):
    with open(log_path, "a") as log:
        log.write(json.dumps(entry) + "\n")


def serve(bus_name, object_path, xml, on_call, on_property=None):
    """Runs until the name is lost. on_call and on_property are Gio's
    method-call and get-property handlers for the one interface in xml."""
    loop = GLib.MainLoop()
    interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]

    def on_bus(connection, name):
        connection.register_object(object_path, interface, on_call, on_property, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_lost(connection, name):
        print("lost", flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, bus_name, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    loop.run()
