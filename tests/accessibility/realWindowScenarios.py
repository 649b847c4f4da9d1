"""The real digitshifter window as a screen reader meets it: read and driven
through AT-SPI and real X input in a private desktop of its own per scenario
(mutterWayland: natively on a headless mutter, Wayland only;
orcaSpeaksWayland: on a mutter nested in an Xvfb for its keyboard).

Usage: /usr/bin/python3 -m tests.accessibility.realWindowScenarios --program DIGITSHIFTER SCENARIO
"""

import os
import queue
import signal
import subprocess
import sys
import time

from tests.accessibility.atspiDesktop import (WAIT_SECONDS, AtspiDesktop, Program, XDisplay, adopt_orphans,
                                              bare_session_bus, descendants, dump_tree, format_tree,
                                              private_environment, role_name, run_scenarios, text_of)
from tests.accessibility.realWindow import TITLE, RealWindow, mapped_window, press_key, program_environment
from tests.accessibility.widgetTree import check_equal, find, first_tree, states
from tests.support.polling import Failure, poll
from tests.support.xserver import send_delete_window

# The X entry has the focus at start.
FIRST_TREE = first_tree(x_focused=True)

SIX_PARASITIC = "Smallest 6-parasitic number: 1016949152542372881355932203389830508474576271186440677966"
ANNOUNCED = ("object:property-change:accessible-name", "object:state-changed:showing")


class Widgets:
    """The objects of the window that the scenarios use."""

    def __init__(self, application):
        self.x_entry = find(application, "text")
        self.n_entry = find(application, "text", index=1)
        self.change_x = find(application, "push button", "Change X")
        self.change_y = find(application, "push button", "Change Y")
        self.run = find(application, "push button", "Run")
        labels = [find(application, "label", index=index) for index in range(7)]
        self.error, self.x_label, self.n_label, self.result = labels[0], labels[2], labels[3], labels[6]
        self.notification = find(application, "notification")


def wait_for_text(desktop, accessible, wanted):
    """Reads the object's Text until it is wanted."""
    seen = []

    def has_it():
        seen[:] = [text_of(accessible)]
        return seen[0] == wanted
    try:
        poll(has_it, WAIT_SECONDS, f'the text "{wanted}"', pump=desktop.pump)
    except Failure:
        raise Failure(f'the text stayed "{seen[0]}", not "{wanted}"') from None


def press(button):
    if not button.do_action(0):
        raise Failure(f'the "{button.get_name()}" action was refused')


def expect_announced(desktop, events, widgets, message):
    """The message announced: the notification shows it anew."""
    events.wait_for(lambda event: event.type == "object:property-change:accessible-name"
                    and event.role == "notification" and event.data == message, f'the notification "{message}"')
    events.wait_for(lambda event: event.type == "object:state-changed:showing" and event.role == "notification"
                    and event.detail1 == 1, "the notification shown")
    check_equal("the notification", (widgets.notification.get_name(), "showing" in states(widgets.notification)),
                (message, True))


def set_n(desktop, widgets, text):
    """Types into the N entry and presses "Change Y", both through AT-SPI."""
    if not widgets.n_entry.set_text_contents(text):
        raise Failure("set_text_contents on the N entry was refused")
    # Read back, not awaited as an event: a second listener for the caller's
    # events would, once gone, take the registration of them away.
    wait_for_text(desktop, widgets.n_entry, text)
    press(widgets.change_y)


def tree(desktop, program):
    window = RealWindow(desktop, program)
    dumped = format_tree(dump_tree(window.application))
    if dumped != FIRST_TREE:
        raise Failure(f"the tree differs:\n{dumped}\n\nexpected:\n{FIRST_TREE}")
    window.close()


def click_focuses(desktop, program):
    from gi.repository import Atspi
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    with desktop.listen("object:state-changed:focused", "focus:") as events:
        # Each click: the entry clicked, the one that had the focus.
        for clicked, left in ((widgets.n_entry, widgets.x_entry), (widgets.x_entry, widgets.n_entry)):
            box = clicked.get_extents(Atspi.CoordType.SCREEN)
            if box.width <= 0 or box.height <= 0:
                raise Failure(f"the entry has no extents: {box.x, box.y, box.width, box.height}")
            window.click_at(box.x + box.width // 2, box.y + box.height // 2)
            lost = events.wait_for(lambda event: event.type == "object:state-changed:focused" and event.detail1 == 0,
                                   "the focus leaving")
            gained = events.wait_for(lambda event: event.type == "object:state-changed:focused"
                                     and event.detail1 == 1, "the focus arriving")
            check_equal("focus moved", (lost.source, gained.source), (left, clicked))
            events.wait_for(lambda event: event.type == "focus:" and event.source == clicked, "the focus: event")
            # The focus stays there frame after frame: each call wakes the window for a few frames,
            # and what those frames tell comes before the answer to the next call.
            for _ in range(5):
                clicked.get_extents(Atspi.CoordType.SCREEN)
            desktop.pump()
            moved = events.take(lambda event: event.type == "object:state-changed:focused")
            if moved:
                raise Failure(f"the focus went on moving after the click: {moved[:6]}")
            check_equal("focused, then", ("focused" in states(clicked), "focused" in states(left)), (True, False))
    window.close()


def change_y(desktop, program):
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    types = ("object:text-changed", "object:property-change:accessible-name")
    with desktop.listen(*types) as events:
        set_n(desktop, widgets, "6")
        # A label is read again whole: the old text removed, the new inserted, its name told.
        expected = [
            ("object:text-changed:delete", 0, 4, "N: 1"),
            ("object:text-changed:insert", 0, 4, "N: 6"),
            ("object:property-change:accessible-name", 0, 0, "N: 6"),
        ]
        for wanted in expected:
            event = events.wait_for(lambda event: event.source == widgets.n_label, f"{wanted[0]} {wanted[3]!r}")
            check_equal("the N line's change", (event.type, event.detail1, event.detail2, event.data), wanted)
    check_equal("the lines", (text_of(widgets.n_label), text_of(widgets.error), widgets.n_label.get_name()),
                ("N: 6", "No Errors", "N: 6"))
    window.close()


def run_announced(desktop, program):
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    with desktop.listen(*ANNOUNCED) as events:
        set_n(desktop, widgets, "6")
        expect_announced(desktop, events, widgets, "No Errors\nN: 6")
        press(widgets.run)
        # The result line and the error line change in one round: one announcement in window order.
        expect_announced(desktop, events, widgets, f"No Errors related to calculations\n{SIX_PARASITIC}")
    check_equal("the result line", text_of(widgets.result), SIX_PARASITIC)
    window.close()


def bad_input(desktop, program):
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    with desktop.listen(*ANNOUNCED) as events:
        set_n(desktop, widgets, "five")
        expect_announced(desktop, events, widgets, "Not a number")
        # Refused again: the line's text stays, and the message is shown anew, so it is heard again.
        press(widgets.change_y)
        events.wait_for(lambda event: event.type == "object:state-changed:showing" and event.role == "notification"
                        and event.detail1 == 0, "the notification hidden for the second refusal")
        expect_announced(desktop, events, widgets, "Not a number")
    check_equal("the lines", (text_of(widgets.error), text_of(widgets.n_label)), ("Not a number", "N: 1"))
    window.close()


def keyboard_only(desktop, program):
    """From the start, with real keys only: X = 5 (Enter in its entry),
    N = 4 (Space on "Change Y"), Run (Enter on it)."""
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)

    with desktop.listen("object:state-changed:focused") as events:
        def tab_to(accessible, name):
            window.key("Tab")
            events.wait_for(lambda event: event.source == accessible and event.detail1 == 1, f"the focus on {name}")

        check_equal("the X entry focused at start", "focused" in states(widgets.x_entry), True)
        window.type_text("5")
        wait_for_text(desktop, widgets.x_entry, "5")
        window.key("Return")
        wait_for_text(desktop, widgets.x_label, "X: 5")
        tab_to(widgets.change_x, '"Change X"')
        tab_to(widgets.n_entry, "the N entry")
        window.type_text("4")
        wait_for_text(desktop, widgets.n_entry, "4")
        tab_to(widgets.change_y, '"Change Y"')
        window.key("space")
        wait_for_text(desktop, widgets.n_label, "N: 4")
        tab_to(widgets.run, '"Run"')
        window.key("Return")
        wait_for_text(desktop, widgets.result, "Smallest 4-parasitic number: 102564")
    check_equal("the error line", text_of(widgets.error), "No Errors related to calculations")
    window.close()


def selection_of(accessible):
    """(caret, selection count, first selection's start and end) through AtkText."""
    from gi.repository import Atspi
    count = Atspi.Text.get_n_selections(accessible)
    selected = Atspi.Text.get_selection(accessible, 0) if count else None
    return (Atspi.Text.get_caret_offset(accessible), count,
            (selected.start_offset, selected.end_offset) if selected else None)


# Each step with real keys in the X entry, which holds "123": what it is,
# the caret and selection events it gives in order (caret-moved with its
# offset), and the caret, selection count and selection then, as a GTK entry
# tells them.
CARET_STEPS = (
    ("Left", [("caret", 2)], (2, 0, None)),
    ("Right", [("caret", 3)], (3, 0, None)),
    ("Home", [("caret", 0)], (0, 0, None)),
    ("End", [("caret", 3)], (3, 0, None)),
    ("shift+Left", [("selection", 0), ("caret", 2)], (2, 1, (2, 3))),
    ("shift+Home", [("selection", 0), ("caret", 0)], (0, 1, (0, 3))),
    ("End", [("selection", 0), ("caret", 3)], (3, 0, None)),
    ("ctrl+a", [("selection", 0)], (3, 1, (0, 3))),
    ("Right", [("selection", 0)], (3, 0, None)),
    ("menu Select All", [("selection", 0)], (3, 1, (0, 3))),
)


def caret_and_selection(desktop, program):
    """Moving the caret and selecting with keys and the menu tells a screen
    reader each move, as a GTK entry does; nothing else is told between."""
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    window.type_text("123")
    wait_for_text(desktop, widgets.x_entry, "123")
    desktop.settle()
    kinds = {"object:text-caret-moved": "caret", "object:text-selection-changed": "selection"}
    with desktop.listen(*kinds) as events:
        for step, told, after in CARET_STEPS:
            if step == "menu Select All":
                window.key("Menu")
                menu = popup_menu(desktop, window.application.get_child_at_index(0))
                select_all = next(menu.get_child_at_index(index) for index in range(menu.get_child_count())
                                  if menu.get_child_at_index(index).get_name() == "Select All")
                press(select_all)
            else:
                window.xdotool("keydown", step, "sleep", "0.15", "keyup", step)
            heard = [events.wait_for(lambda event: event.source == widgets.x_entry, f"{kind} after {step}")
                     for kind, _ in told]
            check_equal(f"told after {step}", [(kinds[event.type], event.detail1) for event in heard], told)
            check_equal(f"the caret and selection after {step}", selection_of(widgets.x_entry), after)
        # A few frames more (each call wakes the window): nothing further is told.
        for _ in range(5):
            selection_of(widgets.x_entry)
        desktop.pump()
        check_equal("told afterwards", [event.type for event in events.take()], [])
    window.close()


def set_text_after_typing(desktop, program):
    """Text set through AT-SPI right after typing into the focused entry
    takes, and stays: the entry's editing does not bring its own back."""
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    for typed, contents in (("123", "77"), ("45", "8"), ("6", "90")):
        window.type_text(typed)
        wait_for_text(desktop, widgets.x_entry, typed)
        if not widgets.x_entry.set_text_contents(contents):
            raise Failure("set_text_contents on the focused X entry was refused")
        wait_for_text(desktop, widgets.x_entry, contents)
        # The frames that follow (each call wakes the window) keep it.
        for _ in range(5):
            selection_of(widgets.x_entry)
        time.sleep(0.3)
        check_equal(f"the text a while after setting {contents!r}", text_of(widgets.x_entry), contents)
        check_equal("the caret", selection_of(widgets.x_entry), (len(contents), 0, None))
        # Typing goes on at the caret, in the new text.
        window.key("Home")
        window.type_text("1")
        wait_for_text(desktop, widgets.x_entry, "1" + contents)
        window.xdotool("keydown", "ctrl+a", "sleep", "0.15", "keyup", "ctrl+a")
        window.key("BackSpace")
        wait_for_text(desktop, widgets.x_entry, "")
    window.close()


def closing(desktop, program):
    """After use, and with a listener for every kind of event the window sends."""
    with desktop.listen("object:", "window:", "focus:"):
        window = RealWindow(desktop, program)
        widgets = Widgets(window.application)
        set_n(desktop, widgets, "6")
        press(widgets.run)
        wait_for_text(desktop, widgets.result, SIX_PARASITIC)
        window.key("Tab")
        window.close()


def close_on_stalled_buses(desktop, program):
    """Once on the bus, the accessibility bus and the session bus stop
    answering (their daemons stopped): the close must still end the program
    within a second, with status 0 and nothing printed."""
    window = RealWindow(desktop, program)
    daemons = [desktop.bus.process.pid] + [pid for pid, command in descendants(desktop.launcher.pid)
                                           if "dbus-daemon" in command or "dbus-broker" in command]
    if len(daemons) < 2:
        raise Failure("found no daemon of the accessibility bus under the launcher")
    for pid in daemons:
        os.kill(pid, signal.SIGSTOP)
    try:
        send_delete_window(window.environment["DISPLAY"], int(window.window))
        closed = time.monotonic()
        try:
            status = window.program.process.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            raise Failure("the program still ran 1 s after its window was closed") from None
        took = time.monotonic() - closed
        printed = window.program.read_line()
        if status != 0 or printed is not None or window.program.errors():
            raise Failure(f"the program ended with status {status}, said {printed!r}, "
                          f"stderr:\n{window.program.errors()}")
        print(f"closed with both buses stopped: ended after {took:.2f} s")
    finally:
        for pid in daemons:
            os.kill(pid, signal.SIGCONT)


# With the registry stopped, typing "1234": the first key may wait out the
# bridge's offers of it to the registry (its press and its release; the bridge
# of at-spi2-core 2.46 gives up on each after 0.5 s) before the program stops
# offering.
FIRST_KEY_LIMIT = 4.0
# The next three keys, typed in under half a second, must go straight to the
# window; offered, they would wait out six offers (3 s with that bridge).
LATER_KEYS_LIMIT = 2.0
# Past a limit the wait goes on this long, so that a failure tells how late
# the keys came.
STALLED_TYPING_PATIENCE = 30.0
# Once the registry runs again the program must offer it keys within a couple
# of seconds (it pings a silent registry, at first every half second); with
# slack for a loaded machine.
REGISTRY_RESUME_SECONDS = 3.0
# Between the keys xdotool types: a quick typist's pace (each key held half of it).
TYPING_DELAY_MS = 150


def registry_process(desktop):
    """The pid of the owner of the registry's name on the accessibility bus,
    checked to be this test's own at-spi2-registryd."""
    from gi.repository import Gio, GLib
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION

    def ask(address, name, path, interface, method, arguments=None):
        connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        try:
            return connection.call_sync(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE,
                                        int(WAIT_SECONDS * 1000), None).unpack()[0]
        finally:
            connection.close_sync(None)
    accessibility_bus = ask(desktop.bus.address, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")
    pid = ask(accessibility_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)))
    command = dict(descendants()).get(pid)
    if command is None or "at-spi2-registryd" not in command:
        raise Failure(f"the registry's name belongs to process {pid} ({command!r}), not to this test's "
                      "at-spi2-registryd")
    return pid


def type_answering(desktop, window, text):
    """Types text with xdotool while this process goes on answering AT-SPI:
    the registry asks a synchronous key listener here about each key as it
    is typed."""
    typing = subprocess.Popen(["xdotool", "type", "--delay", str(TYPING_DELAY_MS), text], env=window.environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        poll(lambda: typing.poll() is not None, WAIT_SECONDS, f'xdotool to type "{text}"', pump=desktop.pump)
    finally:
        if typing.poll() is None:
            typing.kill()
        complaint = typing.communicate()[1].decode(errors="replace")
    if typing.returncode != 0:
        raise Failure(f'xdotool type "{text}" failed: {complaint}')


def time_typing(desktop, window, entry, keys, limit):
    """Types keys into the focused entry; returns the seconds until it shows
    them after its text before, and (text, seconds) of each text it showed.
    Fails past limit, and on a text that does not lead from the one before to
    the one wanted: a key lost, doubled or out of order."""
    from gi.repository import GLib
    before = text_of(entry)
    wanted = before + keys
    seen = []

    def shown():
        try:
            now = text_of(entry)
        except GLib.Error:
            return False  # the window busy past libatspi's timeout: nothing seen
        if not seen or seen[-1][0] != now:
            seen.append((now, round(time.monotonic() - started, 2)))
        return now == wanted or not (now.startswith(before) and wanted.startswith(now))
    started = time.monotonic()
    type_answering(desktop, window, keys)
    try:
        poll(shown, limit + STALLED_TYPING_PATIENCE, f'the entry to show "{wanted}"', pump=desktop.pump)
    except Failure:
        raise Failure(f'{time.monotonic() - started:.1f} s after typing "{keys}" began the entry had shown '
                      f'{seen}, never "{wanted}"') from None
    took = time.monotonic() - started
    if seen[-1][0] != wanted:
        raise Failure(f'typing "{keys}" the entry showed {seen}, not "{wanted}"')
    if took > limit:
        raise Failure(f'"{keys}" typed with the registry stopped showed only after {took:.1f} s, not within '
                      f"{limit:.0f} s; the entry showed {seen}")
    return took, seen


class OrcaKeys:
    """Orca, with the keys it echoes heard through the registry: Orca 43
    listens there; later releases read X themselves unless told otherwise."""

    def __init__(self, desktop):
        self.orca = desktop.start_orca(ATSPI_USE_LEGACY_DEVICE="1")

    def ready(self, window):
        self.orca.hears(lambda words: words.startswith("Input X value here text"), '"Input X value here text"',
                        "the window came with the X entry focused")

    def heard(self, key):
        self.orca.says(key, f"the key {key} typed once the registry answered again")


class ClientKeys:
    """A synchronous key listener of this test's own, registered with the
    registry the way a screen reader registers one; it takes no key."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.seen = []
        self.listener = None

    def ready(self, window):
        from gi.repository import Atspi
        self.listener = Atspi.DeviceListener.new(self._on_key)
        kinds = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
        Atspi.register_keystroke_listener(self.listener, None, 0, kinds, Atspi.KeyListenerSyncType.SYNCHRONOUS
                                          | Atspi.KeyListenerSyncType.CANCONSUME)
        self.desktop.settle()

    def _on_key(self, event):
        self.seen.append((event.type, event.event_string))
        return False

    def heard(self, key):
        from gi.repository import Atspi
        press, release = (Atspi.EventType.KEY_PRESSED_EVENT, key), (Atspi.EventType.KEY_RELEASED_EVENT, key)

        def both():
            return press in self.seen and release in self.seen[self.seen.index(press):]
        try:
            poll(both, WAIT_SECONDS, f'the listener to hear "{key}" pressed and released', pump=self.desktop.pump)
        except Failure:
            raise Failure(f'the key listener never heard "{key}" typed once the registry answered again; it '
                          f"heard {self.seen}") from None


def stalled_registry(listener):
    """A scenario: the registry stopped (SIGSTOP) while "1234" is typed into
    the X entry, with a key listener registered (listener: who registers it).
    The entry must show the keys in order, only the first delayed by the
    offer to the registry timing out; once the registry runs again the keys
    must be offered to it again: "5" typed then reaches the entry and the
    listener."""
    def scenario(desktop, program):
        hearing = listener(desktop)
        window = RealWindow(desktop, program)
        widgets = Widgets(window.application)
        check_equal("the X entry focused at start", "focused" in states(widgets.x_entry), True)
        hearing.ready(window)
        registry = registry_process(desktop)
        os.kill(registry, signal.SIGSTOP)
        try:
            # The first key may wait out an offer; the ones after it must not wait.
            for typed, limit in (("1", FIRST_KEY_LIMIT), ("234", LATER_KEYS_LIMIT)):
                took, seen = time_typing(desktop, window, widgets.x_entry, typed, limit)
                print(f'with the registry stopped "{typed}" showed after {took:.2f} s: {seen}')
        finally:
            os.kill(registry, signal.SIGCONT)
        # Pumped: the registry now passes on what it was sent meanwhile, and waits for the answers.
        resumed = time.monotonic() + REGISTRY_RESUME_SECONDS
        poll(lambda: time.monotonic() > resumed, WAIT_SECONDS, "the registry to be heard again", pump=desktop.pump)
        type_answering(desktop, window, "5")
        wait_for_text(desktop, widgets.x_entry, "12345")
        hearing.heard("5")
        window.close()
    scenario.__doc__ = stalled_registry.__doc__
    return scenario


# A walk of the whole window with the keyboard, as Orca says it with its
# default settings (in Orca 43's words; Orca.words has later releases'): each
# key, and everything Orca says after it, in order and nothing else, word for
# word what it says of a GTK 3 window of the same shape (bench/gtkReferenceWindow.py).
# The X entry has the focus at start. Every message is said once, and said
# again when it comes again.
ORCA_WALK = (
    ("5", ["5"]),
    ("Left", ["5"]),
    ("Right", ["blank"]),
    ("1", ["1"]),
    ("2", ["2"]),
    ("shift+Left", ["left shift", "2", "selected"]),
    ("shift+Home", ["left shift", "51", "selected"]),
    ("ctrl+a", ["left control", "a", "entire document selected"]),
    ("Home", ["Text unselected.", "5"]),
    ("End", ["blank"]),
    ("Return", ["return", "notification No Errors\\nX: 512."]),
    ("Return", ["return", "notification No Errors\\nX: 512."]),
    ("Tab", ["tab", "Change X push button."]),
    ("Tab", ["tab", "Input N entry here text."]),
    ("a", ["a"]),
    ("Return", ["return", "notification Not a number."]),
    ("Return", ["return", "notification Not a number."]),
    ("BackSpace", ["backspace", "a"]),
    ("4", ["4"]),
    ("Return", ["return", "notification No Errors\\nN: 4."]),
    ("Tab", ["tab", "Change Y push button."]),
    ("Tab", ["tab", "Run push button."]),
    ("space", ["space", "notification No Errors related to calculations\\nSmallest 4-parasitic number: 102564."]),
    ("shift+Tab", ["left shift", "Change Y push button."]),
    ("shift+Tab", ["left shift", "Input N entry here text.", "4 selected."]),
    ("shift+Tab", ["left shift", "Change X push button."]),
    ("shift+Tab", ["left shift", "Input X value here text.", "512 selected."]),
)


def hear_orca_through_a_run(orca, key):
    """What Orca says as the window comes and the walk is typed with key(name)."""
    orca.says("digitshifter frame.", "the window came")
    orca.says_next(["Input X value here text."], "the window came with the X entry focused")
    for step, (name, utterances) in enumerate(ORCA_WALK):
        key(name)
        orca.says_next(utterances, f"step {step + 1}, the key {name}", quiet=1.5 if step == len(ORCA_WALK) - 1 else None)


def orca_speaks(desktop, program):
    """Orca on X11."""
    orca = desktop.start_orca()
    window = RealWindow(desktop, program)
    hear_orca_through_a_run(orca, window.key)
    window.close()


def popup_menu(desktop, frame):
    """The open menu, once the frame has it."""
    def found():
        last = frame.get_child_at_index(frame.get_child_count() - 1)
        return last if last is not None and role_name(last) == "popup menu" else None
    return poll(found, WAIT_SECONDS, "a popup menu in the frame", pump=desktop.pump)


def wait_menu_gone(desktop, frame, after):
    """The frame without a menu, as AT-SPI's cache has it from the window's events."""
    def gone():
        # The cache may drop the menu between the count and the child: asked again then.
        last = frame.get_child_at_index(frame.get_child_count() - 1)
        return last is not None and role_name(last) != "popup menu"
    poll(gone, WAIT_SECONDS, f"the menu leaving the tree after {after}", pump=desktop.pump)


def menu_items(menu):
    """(caption, enabled) of each item."""
    return [(item.get_name(), "enabled" in states(item) and "sensitive" in states(item))
            for item in (menu.get_child_at_index(index) for index in range(menu.get_child_count()))]


def check_menu_place(menu):
    """Drawn, each item inside the menu, one under the other."""
    from gi.repository import Atspi
    screen = Atspi.CoordType.SCREEN
    box = menu.get_extents(screen)
    if box.width <= 0 or box.height <= 0:
        raise Failure(f"the menu has no extents: {box.x, box.y, box.width, box.height}")
    top = box.y
    for index in range(menu.get_child_count()):
        item = menu.get_child_at_index(index).get_extents(screen)
        inside = (box.x <= item.x and item.x + item.width <= box.x + box.width and top <= item.y
                  and item.y + item.height <= box.y + box.height and item.height > 0)
        if not inside:
            raise Failure(f"item {index} at {item.x, item.y, item.width, item.height} is not below the one "
                          f"before it in the menu at {box.x, box.y, box.width, box.height}")
        top = item.y + item.height


def select_x_text(desktop, window, widgets, text):
    """Types into the X entry, which has the focus at start, and selects it all."""
    window.type_text(text)
    wait_for_text(desktop, widgets.x_entry, text)
    window.xdotool("keydown", "ctrl+a", "sleep", "0.15", "keyup", "ctrl+a")


def run_for_result(desktop, widgets):
    set_n(desktop, widgets, "4")
    wait_for_text(desktop, widgets.n_label, "N: 4")
    press(widgets.run)
    wait_for_text(desktop, widgets.result, "Smallest 4-parasitic number: 102564")


def menus(desktop, program):
    """The X entry's menu from a real right click, moved through with real
    keys; the result line's Copy chosen through AT-SPI."""
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    frame = window.application.get_child_at_index(0)
    select_x_text(desktop, window, widgets, "123")
    with desktop.listen("object:state-changed:focused", "object:children-changed") as events:
        def focus_moves(after, leaving, arriving):
            """The focus leaving one object and arriving at (role, name); returns that object."""
            lost = events.wait_for(lambda event: event.type == "object:state-changed:focused" and event.detail1 == 0,
                                   f"the focus leaving after {after}")
            gained = events.wait_for(lambda event: event.type == "object:state-changed:focused"
                                     and event.detail1 == 1, f"the focus arriving after {after}")
            check_equal(f"the focus after {after}", (lost.source, (gained.role, gained.name)), (leaving, arriving))
            return gained.source

        window.click_on(widgets.x_entry, button=3)
        added = events.wait_for(lambda event: event.type == "object:children-changed:add", "the menu added")
        menu = popup_menu(desktop, frame)
        check_equal("added", (added.source, added.data), (frame, menu))
        # The whole text selected, nothing on the clipboard.
        check_equal("the X entry's menu", menu_items(menu),
                    [("Cut", True), ("Copy", True), ("Paste", False), ("Delete", True), ("Select All", False)])
        check_menu_place(menu)
        # Opened by the pointer, nothing is highlighted: the menu has the focus.
        at = focus_moves("the right click", widgets.x_entry, ("popup menu", ""))
        # Each key: the item the highlight goes to.
        at_keys = (("Down", "Cut"), ("Down", "Copy"), ("Down", "Delete"), ("Up", "Copy"))
        for key, caption in at_keys:
            window.key(key)
            at = focus_moves(key, at, ("menu item", caption))
            check_equal(f"{caption}'s states", states(at) >= {"focused", "selected"}, True)
        window.key("Escape")
        focus_moves("Escape", at, ("text", "Input X value here"))
        wait_menu_gone(desktop, frame, "Escape")
        check_equal("the X entry's text after Escape", text_of(widgets.x_entry), "123")

        run_for_result(desktop, widgets)
        window.click_on(widgets.result, button=3)
        menu = popup_menu(desktop, frame)
        check_equal("the result line's menu", menu_items(menu), [("Copy", True)])
        check_menu_place(menu)
        menu.get_child_at_index(0).do_action(0)
        wait_menu_gone(desktop, frame, "Copy")
    copied = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=window.environment, capture_output=True,
                            timeout=WAIT_SECONDS).stdout.decode()
    check_equal("the clipboard after Copy", copied, "102564")
    window.close()


def orca_speaks_menu(desktop, program):
    """Orca on the X entry's menu: the menu as it opens, each item by its
    caption as the arrows reach it, the entry again after Escape."""
    orca = desktop.start_orca()
    window = RealWindow(desktop, program)
    widgets = Widgets(window.application)
    orca.hears(lambda words: words.startswith("Input X value here text"), '"Input X value here text"',
               "the X entry at start")
    select_x_text(desktop, window, widgets, "123")
    window.click_on(widgets.x_entry, button=3)
    orca.says("popup menu.", "the right click")
    for key, caption in (("Down", "Cut"), ("Down", "Copy"), ("Up", "Cut")):
        window.key(key)
        orca.says(f"{caption}.", key)
    window.key("Escape")
    orca.says_next(["escape", "Input X value here text.", "123 selected."], "Escape")
    window.close()


def silent_without_bus(program, workdir):
    """Without an accessibility bus to be found the real program prints
    nothing, starts nothing and ends with 0 when its window is closed."""
    adopt_orphans()
    display = XDisplay(workdir)
    bare_bus = None
    try:
        # A session bus that can start nothing: no at-spi2-core behind it.
        bare_bus = bare_session_bus(workdir, display.name)
        cases = (
            # libdbus would autolaunch a session bus here, on the X display.
            ("no session bus", private_environment(workdir, display.name)),
            ("a session bus without an accessibility bus",
             private_environment(workdir, display.name, bare_bus.address)),
        )
        for case, environment in cases:
            before = {pid for pid, _ in descendants()}
            digitshifter = Program([program], program_environment(environment), workdir, pump=lambda: None)
            try:
                process = digitshifter.process
                window = mapped_window(process.pid, environment, lambda: process.poll() is None)
                new = [found for found in descendants() if found[0] not in before and found[0] != process.pid]
                send_delete_window(display.name, int(window))
                try:
                    status = process.wait(timeout=WAIT_SECONDS)
                except subprocess.TimeoutExpired:
                    raise Failure(f"{case}: the program did not end when its window was closed") from None
                new += [found for found in descendants() if found[0] not in before]
                problems = []
                if status != 0:
                    problems.append(f"exit status {status}")
                try:
                    printed = digitshifter.lines.get(timeout=WAIT_SECONDS)
                except queue.Empty:
                    printed = "nothing, its output held open"
                if printed is not None:
                    problems.append(f'it printed "{printed}"')
                if digitshifter.errors():
                    problems.append("stderr:\n" + digitshifter.errors())
                if new:
                    problems.append(f"it started processes: {sorted(set(new))}")
                if problems:
                    raise Failure(f"{case}: " + "; ".join(problems))
            finally:
                digitshifter.close()
    finally:
        if bare_bus:
            bare_bus.close()
        display.close()


def check_inside_window(application):
    """Every object below the frame drawn (the containers spanning their
    children) and inside the frame, in the window's own coordinates: on
    Wayland a window does not know its place on the screen."""
    from gi.repository import Atspi
    frame = application.get_child_at_index(0)
    window = frame.get_extents(Atspi.CoordType.WINDOW)
    if (window.x, window.y) != (0, 0) or window.width <= 0 or window.height <= 0:
        raise Failure(f"the frame in its window is at {window.x, window.y, window.width, window.height}")

    def walk(accessible):
        for index in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(index)
            if role_name(child) == "notification":
                continue  # hidden until the first message
            box = child.get_extents(Atspi.CoordType.WINDOW)
            inside = (box.width > 0 and box.height > 0 and box.x >= 0 and box.y >= 0
                      and box.x + box.width <= window.width and box.y + box.height <= window.height)
            if not inside:
                raise Failure(f'{role_name(child)} "{child.get_name()}" is at '
                              f"{box.x, box.y, box.width, box.height}, not inside the frame's "
                              f"{window.width}x{window.height}")
            walk(child)
    walk(frame)


def mutter_wayland(program, workdir):
    """The window native on GNOME's compositor (a headless mutter, Wayland
    only, no X server), found through org.a11y.Bus on the session bus: the
    tree as on X11, its objects inside the window, N set to 4 through
    EditableText, "Change Y" and "Run" pressed through Action, the result read
    as Text; ended by SIGTERM (mutter has no close request from outside),
    having printed nothing."""
    with AtspiDesktop(workdir, wayland="headless") as desktop:
        if "DISPLAY" in desktop.environment:
            raise Failure("the Wayland desktop has an X display")
        digitshifter = desktop.start_program([program], program_environment(desktop.environment))
        application = desktop.wait_for_application(TITLE)
        dumped = []

        # A headless mutter has no keyboard, so the window never has it: the
        # frame is not active, and the X entry's focus is not the desktop's.
        expected = FIRST_TREE.replace(f'frame "{TITLE}" [active ', f'frame "{TITLE}" [').replace(" focused", "")

        def same_tree():
            dumped[:] = [format_tree(dump_tree(application))]
            return dumped[0] == expected
        try:
            poll(same_tree, WAIT_SECONDS, "the first tree", pump=desktop.pump)
        except Failure:
            raise Failure(f"the tree differs:\n{dumped[0]}\n\nexpected:\n{expected}") from None
        check_inside_window(application)

        widgets = Widgets(application)
        run_for_result(desktop, widgets)
        check_equal("the error line", text_of(widgets.error), "No Errors related to calculations")

        digitshifter.process.send_signal(signal.SIGTERM)
        expect_clean_end(desktop, digitshifter, application, "SIGTERM", (0, -signal.SIGTERM))


def expect_clean_end(desktop, digitshifter, application, cause, statuses=(0,)):
    """The program ends after cause, with one of statuses, having printed
    nothing, and leaves the accessibility bus."""
    process = digitshifter.process
    poll(lambda: process.poll() is not None, WAIT_SECONDS, f"the program to end on {cause}", pump=desktop.pump)
    printed = []
    while (line := digitshifter.read_line()) is not None:
        printed.append(line)
    errors = digitshifter.errors()
    if process.returncode not in statuses or printed or errors:
        raise Failure(f"the program ended with status {process.returncode}, stdout {printed}, "
                      f"stderr:\n{errors}")
    poll(lambda: all(app.get_name() != TITLE for app in desktop.applications()), WAIT_SECONDS,
         "the application to leave the accessibility bus", interval=0.01)
    desktop.known_applications.remove(application)


def orca_speaks_wayland(program, workdir):
    """Orca as on X11 (orcaSpeaks), with the window native on GNOME's
    compositor: mutter nested in an Xvfb, which gives it a keyboard, while
    the desktop itself has no X display. There Orca hears the keys only from
    the program, which names them from the compositor's keymap. Alt+F4,
    mutter's close, ends it with status 0."""
    with AtspiDesktop(workdir, wayland="nested") as desktop:
        if "DISPLAY" in desktop.environment:
            raise Failure("the Wayland desktop has an X display")
        orca = desktop.start_orca()
        digitshifter = desktop.start_program([program], program_environment(desktop.environment))
        application = desktop.wait_for_application(TITLE)

        def key(name):
            press_key(desktop.x_environment, name)

        hear_orca_through_a_run(orca, key)
        key("alt+F4")
        expect_clean_end(desktop, digitshifter, application, "Alt+F4")


SCENARIOS = {
    "tree": tree,
    "clickFocuses": click_focuses,
    "changeY": change_y,
    "runAnnounced": run_announced,
    "badInput": bad_input,
    "keyboardOnly": keyboard_only,
    "caretAndSelection": caret_and_selection,
    "setTextAfterTyping": set_text_after_typing,
    "closing": closing,
    "closeOnStalledBuses": close_on_stalled_buses,
    "orcaSpeaks": orca_speaks,
    "menus": menus,
    "orcaSpeaksMenu": orca_speaks_menu,
    # Who registers the key listener while the registry is stopped.
    "stalledRegistryOrca": stalled_registry(OrcaKeys),
    "stalledRegistryClient": stalled_registry(ClientKeys),
}
# Each sets up its own desktop.
WITHOUT_DESKTOP = {"silentWithoutBus": silent_without_bus, "mutterWayland": mutter_wayland,
                   "orcaSpeaksWayland": orca_speaks_wayland}


def main():
    return run_scenarios(__doc__, SCENARIOS, WITHOUT_DESKTOP, "atspi-window-")


if __name__ == "__main__":
    sys.exit(main())
