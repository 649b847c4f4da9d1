"""A private desktop for tests through AT-SPI, the way a screen reader sees a
program: an X server (Xvfb), a session bus, the accessibility bus with its
registry, and AT-SPI in this process (gi.repository.Atspi). With
wayland="headless" a headless mutter on that session bus takes the X server's
place (no X at all: the accessibility bus is found through org.a11y.Bus).
With wayland="nested" mutter runs nested in an Xvfb instead, which gives it a
keyboard and a pointer (xdotool in x_environment); the desktop's processes
still see no X display.

    with AtspiDesktop(workdir) as desktop:
        program = desktop.start_program([path])
        application = desktop.wait_for_application("digitshifter")
        orca = desktop.start_orca()
        print(format_tree(dump_tree(application)))
        orca.says("digitshifter frame.", "the window came")
        with desktop.listen("object:text-changed", "window:activate") as events:
            ...
            events.wait_for(lambda event: event.type == "window:activate")

Everything started here runs in process groups of its own and dies with this
process; this process adopts whatever they leave behind, so descendants()
shows anything still running. AT-SPI can be set up once per process, so there
is one AtspiDesktop per process.
"""

import contextlib
import ctypes
import ctypes.util
import os
import queue
import re
import signal
import subprocess
import tempfile
import threading
import time

from tests.support.polling import Failure, poll
from tests.support.sessionBus import GI_PYTHON, SessionBus, write_config
from tests.support.xserver import Daemon, XDisplay, die_with_parent, end_group
from tests.support.scenarioRunner import command_line, run

# Every wait for the desktop or the program is bounded by this.
WAIT_SECONDS = 20.0
PR_SET_CHILD_SUBREAPER = 36
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def adopt_orphans():
    """Makes this process the parent of orphans among its descendants (daemons
    that fork away from their parent), so none escapes descendants()."""
    libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1) != 0:
        raise Failure("cannot become a subreaper: errno %d" % ctypes.get_errno())


def descendants(pid=None):
    """(pid, command) of every live process below pid (this process by default)."""
    pid = pid or os.getpid()
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        if fields[0] == "Z":
            continue
        children.setdefault(int(fields[1]), []).append((int(entry), command))
    found, waiting = [], [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child[0])
    return found


def reap_children():
    """Collects adopted orphans that have ended."""
    with contextlib.suppress(ChildProcessError):
        while os.waitpid(-1, os.WNOHANG)[0] != 0:
            pass


def bare_session_bus(workdir, display_name):
    """A session bus that can start no service, so no accessibility bus
    (nor anything else) is to be had through it."""
    services = os.path.join(workdir, "no-services")
    os.makedirs(services, exist_ok=True)
    config = write_config(os.path.join(workdir, "bare-session.conf"), "unix:tmpdir=/tmp", services, eavesdrop=True)
    return SessionBus(workdir, private_environment(workdir, display_name), config, name="bare-bus",
                      timeout=WAIT_SECONDS)


def private_environment(workdir, display=None, session_bus=None):
    """An environment for the desktop's processes: nothing of the caller's
    session leaks in, settings stay in memory, files stay in workdir."""
    # The test run's one shader cache (scripts/test.sh) is shared, not private.
    keep = ("PATH", "LANG", "LC_ALL", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "G_SLICE",
            "G_DEBUG", "MESA_SHADER_CACHE_DIR")
    environment = {name: os.environ[name] for name in keep if name in os.environ}
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment.update(HOME=workdir, XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory",
                       XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                       XDG_CACHE_HOME=os.path.join(workdir, "cache"),
                       XDG_DATA_HOME=os.path.join(workdir, "data"))
    # LeakSanitizer builds: the bridge's own leak is not the program's.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "leakSuppressions.txt")
    leak_options = [environment.get("LSAN_OPTIONS", ""), f"suppressions={suppressions}", "print_suppressions=0",
                    # GLib has no frame pointers: without this the stacks stop short of the bridge.
                    "fast_unwind_on_malloc=0"]
    environment["LSAN_OPTIONS"] = ":".join(option for option in leak_options if option)
    if display:
        environment["DISPLAY"] = display
    if session_bus:
        environment["DBUS_SESSION_BUS_ADDRESS"] = session_bus
    return environment


class Mutter(Daemon):
    """GNOME's compositor, Wayland only, on the given environment's session bus
    and runtime folder: headless with one virtual monitor, or nested in the
    X display nested_in, whose keyboard and pointer it then has. `socket` is
    its WAYLAND_DISPLAY there. Its output goes to mutter.log in workdir."""

    SOCKET = "wayland-0"

    def __init__(self, workdir, environment, screen, nested_in=None):
        runtime = environment["XDG_RUNTIME_DIR"]
        self.socket = self.SOCKET
        command = ["mutter", "--wayland", "--no-x11"]
        if nested_in is None:
            command += ["--headless", "--virtual-monitor", "%dx%d" % screen]
        else:
            command.append("--nested")
            # The nested output fills the X screen.
            environment = dict(environment, DISPLAY=nested_in, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % screen)
        super().__init__(workdir, "mutter.log", "mutter", command, WAIT_SECONDS, environment,
                         # Asked first to end, so that it leaves its socket and the session bus tidily.
                         politely=True,
                         ready=lambda mutter: os.path.exists(os.path.join(runtime, mutter.socket)))


class Program:
    """A program of the test, its stdout read line by line in the background
    (so that waiting for a line can keep this process's AT-SPI answering), its
    stderr kept in a file."""

    def __init__(self, command, environment, workdir, pump):
        self.pump = pump
        self.stderr = open(os.path.join(workdir, f"{os.path.basename(command[0])}.stderr"), "w+b")
        self.process = subprocess.Popen(
            command, env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr,
            start_new_session=True, preexec_fn=die_with_parent)
        self.lines = queue.Queue()
        self.said = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.decode("utf-8", "replace").rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def read_line(self, timeout=WAIT_SECONDS):
        """The next line of output; None once the output has ended."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            try:
                line = self.lines.get(timeout=0.01)
            except queue.Empty:
                if time.monotonic() > deadline:
                    raise Failure(f"the program said nothing for {timeout:.0f} s; stderr:\n{self.errors()}")
                continue
            if line is not None:
                self.said.append(line)
            return line

    def expect(self, wanted, timeout=WAIT_SECONDS):
        """Reads lines up to the one equal to wanted; returns those before it."""
        before = []
        while True:
            line = self.read_line(timeout)
            if line is None:
                raise Failure(f'the program ended without saying "{wanted}"; it said {before}; '
                              f"stderr:\n{self.errors()}")
            if line == wanted:
                return before
            before.append(line)

    def wait_for_line(self, matches, what, timeout=WAIT_SECONDS):
        """Reads lines up to one that matches (a predicate) and returns it."""
        before = []
        while True:
            line = self.read_line(timeout)
            if line is None:
                raise Failure(f"the program ended before {what}; it said {before}; stderr:\n{self.errors()}")
            if matches(line):
                return line
            before.append(line)

    def command(self, line, timeout=WAIT_SECONDS):
        """Sends a command and returns what the program said before its "ok"."""
        self.send(line)
        return self.expect("ok", timeout)

    def errors(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")

    def finish(self, timeout=WAIT_SECONDS):
        """Asks the program to quit; returns its exit status."""
        with contextlib.suppress(BrokenPipeError):
            self.send("quit")
            self.process.stdin.close()
        poll(lambda: self.process.poll() is not None, timeout, "the program to end when asked to", pump=self.pump)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            end_group(self.process)
        with contextlib.suppress(OSError):
            self.process.stdin.close()
        self.stderr.close()


class Event:
    """What an AT-SPI event said, read when it came in."""

    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        self.detail2 = event.detail2
        self.data = event.any_data
        source = event.source
        try:
            self.role = role_name(source)
            self.name = source.get_name()
        except Exception:  # a source gone meanwhile
            self.role = self.name = None
        self.source = source

    def __repr__(self):
        return f"<{self.type} {self.role} {self.name!r} {self.detail1} {self.detail2} {self.data!r}>"


class EventLog:
    """Events of the given types, as they come in; wait_for() pumps until one fits."""

    def __init__(self, desktop, types):
        self.desktop = desktop
        self.events = []
        self.listener = desktop.Atspi.EventListener.new(lambda event: self.events.append(Event(event)))
        self.types = types

    def __enter__(self):
        for event_type in self.types:
            self.listener.register(event_type)
        self.desktop.settle()
        return self

    def __exit__(self, *exception):
        for event_type in self.types:
            self.listener.deregister(event_type)

    def wait_for(self, matches, what="the event", timeout=WAIT_SECONDS):
        """The first event that matches (a predicate on Event); it and those
        before it are taken off the log."""
        def found():
            for index, event in enumerate(self.events):
                if matches(event):
                    del self.events[:index + 1]
                    return event
            return None
        try:
            return poll(found, timeout, what, pump=self.desktop.pump)
        except Failure:
            raise Failure(f"no {what}; events meanwhile: {self.events}") from None

    def take(self, matches=lambda event: True):
        """The events that match, taken off the log."""
        taken = [event for event in self.events if matches(event)]
        self.events = [event for event in self.events if not matches(event)]
        return taken


class Orca:
    """What Orca says, each utterance a line of the program's output,
    "SPEECH OUTPUT: '...'" (see speakingOrca.py). The scenarios give it in
    Orca 43's words; later releases word some things otherwise, as
    LATER_WORDING has it."""

    PREFIX = "SPEECH OUTPUT: '"
    # (Orca 43's utterance as a pattern, what later releases say instead, in order)
    LATER_WORDING = (
        # A window: no full stop after its role.
        (r"(.*) frame\.", [r"\1 frame"]),
        # libatspi's name for the role.
        (r"(.*) push button\.", [r"\1 button."]),
        # A notification: its role, then its text as it is, without the full stop 43 adds after a word.
        (r"notification (.*\w)\.", ["notification", r"\1"]),
        (r"notification (.*)", ["notification", r"\1"]),
        # Select All in a text is not remarked on.
        (r"entire document selected", []),
    )

    def __init__(self, program):
        from orca import orca_platform
        self.program = program
        self.release = int(orca_platform.version.split(".")[0])
        self.heard = []

    def words(self, utterance):
        """What this release says for what Orca 43 says as utterance."""
        if self.release > 43:
            for pattern, instead in self.LATER_WORDING:
                said = re.fullmatch(pattern, utterance, re.DOTALL)
                if said:
                    return [said.expand(words) for words in instead]
        return [utterance]

    def says_next(self, utterances, after, quiet=None):
        """The next things Orca says are the utterances (in Orca 43's words,
        said in this release's), with nothing else before or between them; with
        quiet, nothing more for that many seconds after them."""
        wanted = [words for utterance in utterances for words in self.words(utterance)]
        for words in wanted:
            said = self.next_utterance(f'"{words}" after {after}')
            if said != words:
                raise Failure(f'Orca said "{said}", not "{words}", after {after}\nOrca said:\n  '
                              + "\n  ".join(self.heard))
        if quiet:
            try:
                said = self.next_utterance("nothing", timeout=quiet)
            except Failure:
                return
            raise Failure(f'Orca said "{said}" after all it had to say after {after}')

    def next_utterance(self, what, timeout=WAIT_SECONDS):
        try:
            line = self.program.wait_for_line(lambda line: line.startswith(self.PREFIX) and line.endswith("'"),
                                              f"Orca saying {what}", timeout)
        except Failure as failure:
            raise Failure(f"{failure}\nOrca said:\n  " + "\n  ".join(self.heard)) from None
        self.heard.append(line)
        return line[len(self.PREFIX):-1]

    def says(self, utterance, after):
        """Waits for the utterance, given in Orca 43's words, said in this release's."""
        for words in self.words(utterance):
            self.hears(lambda said: said == words, f'"{words}"', after)

    def hears(self, matches, what, after):
        """Waits for an utterance that matches (a predicate on its words)."""
        def spoken(line):
            self.heard.append(line)
            return line.startswith(self.PREFIX) and line.endswith("'") and matches(line[len(self.PREFIX):-1])
        try:
            self.program.wait_for_line(spoken, f"Orca saying {what} after {after}")
        except Failure as failure:
            raise Failure(f"{failure}\nOrca said:\n  " + "\n  ".join(self.heard)) from None


class AtspiDesktop:
    def __init__(self, workdir, screen=(1024, 768), wayland=None):
        self.workdir = workdir
        self.display = self.bus = self.launcher = self.compositor = None
        self.programs = []
        self.known_applications = []
        self.Atspi = None
        adopt_orphans()
        try:
            if wayland != "headless":
                self.display = XDisplay(workdir, screen)
            # The X server under a nested compositor is its output, not the desktop's.
            display_name = self.display.name if wayland is None else None
            self.bus = SessionBus(workdir, private_environment(workdir, display_name), timeout=WAIT_SECONDS)
            self.environment = private_environment(workdir, display_name, self.bus.address)
            self.x_environment = dict(self.environment, DISPLAY=self.display.name) if self.display else None
            if wayland:
                self.compositor = Mutter(workdir, self.environment, screen,
                                         self.display.name if wayland == "nested" else None)
                self.environment["WAYLAND_DISPLAY"] = self.compositor.socket
            self._start_atspi()
        except BaseException:
            self.close()
            raise

    def _start_atspi(self):
        # AT-SPI in this process finds the buses through the environment.
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                     "GSETTINGS_BACKEND"):
            if name in self.environment:
                os.environ[name] = self.environment[name]
            else:
                os.environ.pop(name, None)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, Gio, GLib
        self.Atspi, self.GLib = Atspi, GLib
        session = Gio.DBusConnection.new_for_address_sync(
            self.bus.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def launcher_ready():
            owned = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                      Gio.DBusCallFlags.NONE, 1000, None)
            return owned.unpack()[0]
        self.launcher = Daemon(self.workdir, "bus-launcher.log", "at-spi-bus-launcher",
                               [LAUNCHER, "--launch-immediately"], WAIT_SECONDS, self.environment,
                               ready=lambda launcher: launcher_ready())
        # What a screen reader sets when it starts; toolkits that wait for it then join.
        for flag in ("IsEnabled", "ScreenReaderEnabled"):
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                              GLib.Variant("(ssv)", ("org.a11y.Status", flag, GLib.Variant("b", True))),
                              None, Gio.DBusCallFlags.NONE, 5000, None)
        session.close_sync(None)
        if Atspi.init() != 0:
            raise Failure("AT-SPI did not start")
        self.desktop = Atspi.get_desktop(0)

    def pump(self):
        """Handles what has come in for AT-SPI in this process. Bounded, so
        that a program flooding the bus fails the wait instead of holding it."""
        context = self.GLib.MainContext.default()
        for _ in range(1000):
            if not context.iteration(False):
                break

    def settle(self):
        """Returns once the registry, and every application found so far, has
        handled everything sent to it before: a registration of events or
        keys reaches the applications as a signal from the registry, which
        comes to them before a call made once the registry has answered."""
        self.desktop.get_child_count()
        for application in self.known_applications:
            application.clear_cache()
            application.get_name()
        self.pump()

    def start_program(self, command, environment=None):
        program = Program(command, environment or self.environment, self.workdir, self.pump)
        self.programs.append(program)
        return program

    def start_orca(self, **variables):
        """Orca on this desktop (see Orca), with variables added to its
        environment; returns once it has said that it is on."""
        # Orca reads and sets the keyboard map through X even on Wayland, where
        # GNOME gives it Xwayland's display; here the nested compositor's X
        # server stands in for that.
        environment = dict(self.environment, DISPLAY=self.display.name) if self.display else self.environment
        environment = dict(environment, **variables)
        speaking_orca = os.path.join(os.path.dirname(os.path.abspath(__file__)), "speakingOrca.py")
        orca = self.start_program([GI_PYTHON, speaking_orca, "--user-prefs", os.path.join(self.workdir, "orca")],
                                  environment)
        orca.wait_for_line(lambda line: line.startswith("SPEECH OUTPUT: 'Screen reader on"), "Orca is on")
        return Orca(orca)

    def listen(self, *types):
        return EventLog(self, types)

    def applications(self):
        self.pump()
        result = []
        for index in range(self.desktop.get_child_count()):
            child = self.desktop.get_child_at_index(index)
            if child is not None:
                result.append(child)
        return result

    def wait_for_application(self, name, timeout=WAIT_SECONDS):
        def found():
            return next((app for app in self.applications() if app.get_name() == name), None)
        application = poll(found, timeout, f'the application "{name}" on the accessibility bus', interval=0.01)
        self.known_applications.append(application)
        return application

    def close(self):
        for program in self.programs:
            program.close()
        if self.launcher:
            self.launcher.close()
        if self.compositor:
            self.compositor.close()
        if self.bus:
            self.bus.close()
        if self.display:
            self.display.close()
        # What the launcher and the buses started, adopted by this process.
        for pid, _ in descendants():
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        poll(lambda: not descendants(), 5, "the desktop's processes to end", pump=reap_children)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def role_name(accessible):
    """The role's name as ATK gives it, which libatspi 2.46 keeps; 2.56 calls
    a push button "button"."""
    from gi.repository import Atspi
    if accessible.get_role() == Atspi.Role.PUSH_BUTTON:
        return "push button"
    return accessible.get_role_name()


def text_of(accessible):
    """All of the object's Text. Through the interface: newer PyGObject finds
    Accessible's own (deprecated) get_text first, which takes no range."""
    from gi.repository import Atspi
    return Atspi.Text.get_text(accessible, 0, -1)


def dump_tree(accessible):
    """The accessible and everything under it, as nested dicts: role, name,
    states and interfaces (sorted), attributes, the text when it has Text,
    the actions when it has Action, and children."""
    from gi.repository import Atspi
    states = accessible.get_state_set().get_states()
    node = {
        "role": role_name(accessible),
        "name": accessible.get_name(),
        "states": sorted(Atspi.StateType(state).value_nick for state in states),
        "interfaces": sorted(accessible.get_interfaces()),
        "attributes": dict(accessible.get_attributes() or {}),
    }
    if accessible.get_text_iface() is not None:
        node["text"] = text_of(accessible)
    action = accessible.get_action_iface()
    if action is not None:
        node["actions"] = [action.get_action_name(index) for index in range(action.get_n_actions())]
    node["children"] = [dump_tree(accessible.get_child_at_index(index))
                        for index in range(accessible.get_child_count())]
    return node


def format_tree(node, indent=""):
    """dump_tree() as lines, one per object."""
    parts = [f'{indent}{node["role"]} "{node["name"]}"']
    if "text" in node:
        parts.append(f'text="{node["text"]}"')
    if node["attributes"]:
        parts.append(f'attributes={node["attributes"]}')
    if "actions" in node:
        parts.append(f'actions={node["actions"]}')
    parts.append(f'[{" ".join(node["states"])}]')
    parts.append(f'<{" ".join(node["interfaces"])}>')
    lines = [" ".join(parts)]
    for child in node["children"]:
        lines.append(format_tree(child, indent + "  "))
    return "\n".join(lines)


def run_scenarios(description, scenarios, without_desktop, prefix):
    """The command line of a scenario file: --program PATH SCENARIO. Scenarios
    in without_desktop set up what they need from a work folder; the others
    get an AtspiDesktop of their own."""
    arguments = command_line(description, {**scenarios, **without_desktop})

    def act(workdir):
        if arguments.scenario in without_desktop:
            without_desktop[arguments.scenario](arguments.program, workdir)
        else:
            with AtspiDesktop(workdir) as desktop:
                scenarios[arguments.scenario](desktop, arguments.program)

    # Nothing to show on a failure: what went wrong is in the failure's words.
    return run(arguments.scenario, lambda evidence: tempfile.TemporaryDirectory(prefix=prefix), act)
