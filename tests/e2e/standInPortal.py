#!/usr/bin/python3
"""A stand-in for the XDG desktop portal's Settings interface, for the window
tests: it answers Read for org.freedesktop.appearance color-scheme and
announces changes with SettingChanged, as the real portal does.

Usage: standInPortal.py [--nested] [--absent] SCHEME
Runs on the session bus of $DBUS_SESSION_BUS_ADDRESS (the test's own).
Prints that address, then "ready" once it owns the portal's name. Each line
read on stdin is a new scheme (0 none, 1 dark, 2 light), stored and announced;
it answers each with "changed". It ends when stdin ends.
--nested: Read's answer is wrapped in one variant more, as older portals do.
--absent: it only prints the address and waits: a bus without a portal.

Debian's python3-gi is for Debian's own interpreter, hence /usr/bin/python3.
"""

import argparse
import os
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"
XML = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>"""


def say(text):
    print(text, flush=True)


class Portal:
    def __init__(self, connection, scheme, nested):
        self.connection = connection
        self.scheme = scheme
        self.nested = nested
        interface = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        connection.register_object(PATH, interface, self.call, self.get_property, None)

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "Read" and parameters.unpack() == (NAMESPACE, KEY):
            value = GLib.Variant("u", self.scheme)
            if self.nested:
                value = GLib.Variant("v", value)
            invocation.return_value(GLib.Variant("(v)", (value,)))
        else:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")

    def get_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 1)

    def change(self, scheme):
        self.scheme = scheme
        self.connection.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                                    GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", scheme))))
        self.connection.flush_sync(None)
        say("changed")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--nested", action="store_true")
    parser.add_argument("--absent", action="store_true")
    parser.add_argument("scheme", type=int)
    arguments = parser.parse_args()

    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    say(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    portal = None
    if arguments.absent:
        say("ready")
    else:
        portal = Portal(connection, arguments.scheme, arguments.nested)
        Gio.bus_own_name_on_connection(connection, NAME, Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: say("ready"), lambda *_: loop.quit())

    def command(fd, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return GLib.SOURCE_REMOVE
        if portal is not None:
            portal.change(int(line))
        return GLib.SOURCE_CONTINUE

    GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, sys.stdin.fileno(), GLib.IOCondition.IN | GLib.IOCondition.HUP,
                          command)
    loop.run()


if __name__ == "__main__":
    main()
