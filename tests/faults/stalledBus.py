"""Starts the real program where a desktop bus stalls: a session bus whose
daemon is stopped, a socket that takes connections and never answers, a bus
that answers only after 2 s, an accessibility bus (from AT_SPI_BUS_ADDRESS or
the root window's AT_SPI_BUS) that never answers. The window must be mapped
with its right first picture in time, run a search, and end within a second
of its close request with status 0 and nothing printed.

usage: python3 -m tests.faults.stalledBus --program DIGITSHIFTER CASE
       python3 -m tests.faults.stalledBus --program DIGITSHIFTER --measure RUNS
--measure starts the program RUNS times in every case, the cases taking turns,
and prints the median time from exec to the window mapped for each, beside
no bus and a session bus that answers.
"""

import contextlib
import os
import signal
import socket
import statistics
import sys
import threading
import time

from tests.e2e.windowDriver import DEFAULT_TIMEOUT, Session
from tests.e2e.windowSteps import one_request, screen
from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run
from tests.support.sessionBus import SessionBus, write_config
from tests.support.xserver import MapWatch

# Generous: a bound on a hang, not a measure of speed (a start takes about 0.3 s).
MAP_BOUND = 5.0
EXIT_LIMIT = 1.0
HELLO_DELAY = 2.0

def bus_daemon(workdir, name):
    """A plain session bus of the test's own, with nothing to start."""
    config = write_config(os.path.join(workdir, f"{name}.conf"), f"unix:dir={workdir}")
    return SessionBus(workdir, config=config, name=name, timeout=DEFAULT_TIMEOUT)


class Listener:
    """A Unix socket served by a thread of this process; serve(connection)
    runs on a thread of its own for each connection taken."""

    def __init__(self, path, serve):
        self.path = path
        self.address = f"unix:path={path}"
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.bind(path)
        self.socket.listen(16)
        self.serve = serve
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        with contextlib.suppress(OSError):
            while True:
                connection, _ = self.socket.accept()
                self.connections.append(connection)
                threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def close(self):
        for connection in [self.socket, *self.connections]:
            with contextlib.suppress(OSError):
                connection.shutdown(socket.SHUT_RDWR)
            connection.close()


def silent_socket(workdir, name):
    """Takes every connection and never says a word."""
    return Listener(os.path.join(workdir, name), lambda connection: None)


def slow_proxy(workdir, upstream_path):
    """Passes everything on between a client and the bus at upstream_path,
    but the bus's first bytes to each client only after HELLO_DELAY."""

    def relay(source, target, delay):
        with contextlib.suppress(OSError):
            while True:
                data = source.recv(65536)
                if not data:
                    break
                time.sleep(delay)
                delay = 0
                target.sendall(data)
        with contextlib.suppress(OSError):
            target.shutdown(socket.SHUT_WR)

    def serve(client):
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(upstream_path)
        threading.Thread(target=relay, args=(client, upstream, 0), daemon=True).start()
        relay(upstream, client, HELLO_DELAY)

    return Listener(os.path.join(workdir, "slow-bus"), serve)


# Each case sets up what the program meets, on stack, and returns the
# variables it starts with and the root window's AT_SPI_BUS (None: unset).
def no_bus(stack, workdir):
    return {}, None


def healthy_session_bus(stack, workdir):
    bus = stack.enter_context(bus_daemon(workdir, "session-bus"))
    return {"DBUS_SESSION_BUS_ADDRESS": bus.address}, None


def stopped_session_bus(stack, workdir):
    bus = stack.enter_context(bus_daemon(workdir, "stopped-bus"))
    os.kill(bus.process.pid, signal.SIGSTOP)
    return {"DBUS_SESSION_BUS_ADDRESS": bus.address}, None


def silent_session_bus(stack, workdir):
    silent = stack.enter_context(contextlib.closing(silent_socket(workdir, "silent-bus")))
    return {"DBUS_SESSION_BUS_ADDRESS": silent.address}, None


def slow_session_bus(stack, workdir):
    bus = stack.enter_context(bus_daemon(workdir, "slow-bus-daemon"))
    proxy = stack.enter_context(contextlib.closing(slow_proxy(workdir, bus.path())))
    return {"DBUS_SESSION_BUS_ADDRESS": proxy.address}, None


def silent_accessibility_address(stack, workdir):
    bus = stack.enter_context(bus_daemon(workdir, "session-bus"))
    silent = stack.enter_context(contextlib.closing(silent_socket(workdir, "silent-a11y")))
    return {"DBUS_SESSION_BUS_ADDRESS": bus.address, "AT_SPI_BUS_ADDRESS": silent.address}, None


def silent_accessibility_root_property(stack, workdir):
    bus = stack.enter_context(bus_daemon(workdir, "session-bus"))
    silent = stack.enter_context(contextlib.closing(silent_socket(workdir, "silent-a11y")))
    return {"DBUS_SESSION_BUS_ADDRESS": bus.address}, silent.address


CASES = {
    "noBus": no_bus,
    # Neither portal nor accessibility bus on it: what the stalled accessibility buses compare with.
    "healthySessionBus": healthy_session_bus,
    "stoppedSessionBus": stopped_session_bus,
    "silentSessionBus": silent_session_bus,
    "slowSessionBus": slow_session_bus,
    "silentAccessibilityAddress": silent_accessibility_address,
    "silentAccessibilityRootProperty": silent_accessibility_root_property,
}


class StalledDesktop(Session):
    """The program in its own Xvfb, started into one of CASES, timed from
    just before its exec to the MapNotify of its window."""

    def __init__(self, program, case, evidence=None):
        super().__init__(program, evidence)
        self.case = case
        self.stack = contextlib.ExitStack()
        self.variables = {}
        self.map_seconds = None

    def env(self):
        return {**super().env(), **self.variables}

    def _launch(self):
        variables, root_property = CASES[self.case](self.stack, self.workdir)
        if root_property is not None:
            self.run("xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", root_property)
        self.variables = variables
        watch = MapWatch(self.display.name)
        try:
            started = time.monotonic_ns()
            super()._launch()
            self.map_seconds = (watch.wait_for_map(DEFAULT_TIMEOUT) - started) / 1e9
        finally:
            watch.close()

    def __exit__(self, kind, value, trace):
        try:
            return super().__exit__(kind, value, trace)
        finally:
            self.stack.close()


def close_and_check(session):
    session.request_close()
    status = session.wait_for_exit(EXIT_LIMIT)
    if status != 0:
        raise Failure(f"the program ended with status {status}")
    said = session.said()
    if said:
        raise Failure("the program said:\n" + said)


def check_case(session):
    if session.map_seconds > MAP_BOUND:
        raise Failure(f"the window was mapped only {session.map_seconds:.2f} s after the exec")
    session.wait_for_lines(screen())
    one_request(session)
    close_and_check(session)
    print(f"{session.case}: mapped {1000 * session.map_seconds:.0f} ms after the exec, ran a search, closed")


def measure(program, runs):
    times = {case: [] for case in CASES}
    for _ in range(runs):
        for case in CASES:
            with StalledDesktop(program, case) as session:
                times[case].append(1000 * session.map_seconds)
                close_and_check(session)
    print("| case | exec → window mapped (ms), median (min–max) |")
    print("|---|---|")
    for case, values in times.items():
        print(f"| {case} | {statistics.median(values):.1f} ({min(values):.1f}–{max(values):.1f}) |")


def main():
    arguments = command_line(
        __doc__, CASES, lambda parser: parser.add_argument("--measure", type=int, metavar="RUNS"), optional=True,
        check=lambda given: "name one case, or give --measure" if (given.scenario is None) == (given.measure is None)
        else None)
    if arguments.measure:
        return run("stalledBus-measure", None, lambda _: measure(arguments.program, arguments.measure))
    return run(f"stalledBus-{arguments.scenario}",
               lambda evidence: StalledDesktop(arguments.program, arguments.scenario, evidence), check_case)


if __name__ == "__main__":
    sys.exit(main())
