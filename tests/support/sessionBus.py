"""A session bus of the test's own: dbus-daemon, with the standard session
configuration or one written by write_config, started through
Daemon (it says its address once it listens) and ended with all
that it started."""

import os
import socket

from tests.support.xserver import Daemon

# Debian's python3-gi, for the tests' D-Bus services and AT-SPI, and Orca are
# installed for Debian's own interpreter, whichever python3 runs the tests.
GI_PYTHON = "/usr/bin/python3"

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>{listen}</listen>
  <auth>EXTERNAL</auth>
{services}  <policy context="default">
{allow}    <allow own="*"/>
  </policy>
</busconfig>
"""


def write_config(path, listen, services=None, eavesdrop=False):
    """A session bus's configuration, written to path: it listens at listen
    (unix:dir=…, unix:tmpdir=…), can start the services in the folder
    services (nothing without one), and lets its clients eavesdrop or not."""
    allow = ('    <allow send_destination="*" eavesdrop="true"/>\n    <allow eavesdrop="true"/>\n' if eavesdrop
             else '    <allow send_destination="*"/>\n')
    with open(path, "w") as file:
        file.write(CONFIG.format(listen=listen, services=f"  <servicedir>{services}</servicedir>\n" if services else "",
                                 allow=allow))
    return path


class SessionBus(Daemon):
    """dbus-daemon with the standard session configuration unless given
    another (so that services like org.a11y.Bus are started on demand), in
    the given environment. What it starts writes into its log, NAME.log in
    workdir, not into the test's output."""

    def __init__(self, workdir, environment=None, config=None, name="session-bus", timeout=20.0):
        config_option = f"--config-file={config}" if config else "--session"
        super().__init__(workdir, f"{name}.log", "the session bus",
                         lambda fd: ["dbus-daemon", config_option, "--nofork", "--nopidfile",
                                     f"--print-address={fd}"],
                         timeout, environment)
        self.address = self.announced

    def path(self):
        """The socket's path, of a bus that listens at unix:dir=… or unix:path=…"""
        fields = dict(field.split("=", 1) for field in self.address.partition(":")[2].split(","))
        return fields["path"]


def silent_bus(folder):
    """A session bus that takes connections and never answers, as a stopped
    daemon does: a listening socket in folder that nobody reads, open to
    other users (the Wayland tests' compositor runs its clients as nobody).
    The socket, to be kept open (a closed one refuses at once), and its
    address."""
    os.chmod(folder, 0o755)
    path = os.path.join(folder, "bus")
    listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listening.bind(path)
    os.chmod(path, 0o777)
    listening.listen(16)
    return listening, f"unix:path={path}"
