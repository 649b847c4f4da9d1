"""Scenarios of the real program on a headless Wayland compositor: its window
is the compositor's own (xdg-shell, app_id digitshifter), not an X11 window
through XWayland, also when DISPLAY names an X server too; its first screen
reads right, also with a session bus that never answers; the compositor's
close request ends it with status 0 and nothing printed; on a compositor
without a seat (weston's headless backend) it starts and stays up, printing
nothing beyond what GTK 3 prints there in any program when libdecor's GTK
plugin draws the title bar; on GNOME's (mutter, nested in an Xvfb) libdecor
draws its title bar, whose close button ends it. On sway, with the tests'
own keyboard and pointer, the X11 scenarios that do not reach for X itself
run again, and Wayland's own: one click, a held key, an output at scale 2,
pastes from stopped clients, and the window as the desktop's own programs
are there (PRIMARY both ways, keys from a virtual keyboard with its own
keymap, no wake-ups under a resting pointer, the cursor, fractional scales).
A case that needs a protocol the compositor lacks (sway 1.7: fractional
scales) is skipped, with status 77 and the reason.

Usage: python3 -m tests.e2e.waylandScenarios --program DIGITSHIFTER --input WAYLANDINPUT [--marked STARTUPTIMED] SCENARIO
"""

import atexit
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field, replace

from tests.e2e.gnomeSession import GnomeSession
from tests.e2e.waylandSession import WaylandSession
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, TITLE, parse_ppm, settled
from tests.e2e.windowSteps import (EXIT_SECONDS, INPUT_SCENARIOS, cpu_share, finish, first_screen,
                                   main_thread_wake_ups, one_request, screen, smoothed_share, wait_for_selection)
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run
from tests.support.sessionBus import silent_bus

APP_ID = "digitshifter"


def native_window(session):
    node = session.tree_node()
    if node.get("shell") != "xdg_shell" or node.get("app_id") != APP_ID:
        raise Failure(f"the window is a {node.get('shell')} window with app_id {node.get('app_id')!r}, "
                      f"not a native xdg_shell one with app_id {APP_ID!r}")


def native(session):
    native_window(session)
    first_screen(session)


def one_click(session):
    # The pointer alone: the first values (X = 1, N = 1) run as they are.
    session.wait_for_lines(screen())
    session.click("Run")
    session.wait_for_lines(screen("No Errors related to calculations", result="Smallest 1-parasitic number: 1"))


def held_key(session):
    """A key held down repeats at the compositor's pace, which the program
    keeps itself: Backspace held 1.5 s (sway repeats after 0.6 s, 25 times a
    second) clears five digits; one press alone would leave four."""
    session.type_text("12345")
    session.wait_for_lines(screen(x_entry="12345"))
    session.input.send("key BackSpace 1500")
    session.wait_for_lines(screen())


def sharp_at_scale(session):
    """At the output's scale (2, or a fractional one) the window keeps its
    size in logical pixels and its buffer is drawn at that many times as
    many pixels, the font rasterised for it, as on X11 at 192 dpi (highDpi):
    the screenshot, at the output's pixels, reads as the first screen, and
    its text is drawn at the size, not blown up. Blown up, by any filter, a
    glyph's smoothed edge grows as thick as its stroke, so the share of the
    ink that is edge stays (or grows, when smoothed); drawn at the size, the
    edge stays about a pixel wide on thicker strokes, and its share falls."""
    scale = session.scale
    with WaylandSession(session.program, input=session.input_helper) as plain:
        plain_image, plain_lines = plain.wait_for_lines(screen())
        plain_size = plain.geometry()
        finish(plain)
    image, lines = session.wait_for_lines(screen())
    smoothed, plain_smoothed = smoothed_share(image, lines), smoothed_share(plain_image, plain_lines)
    blown = blown_up_share(plain_image, plain_lines, image.width, image.height)
    print(f"smoothed-edge pixels: {plain_smoothed:.0%} of the ink at scale 1, {smoothed:.0%} at scale {scale}, "
          f"{blown:.0%} blown up to it")
    if smoothed > 0.8 * plain_smoothed if float(scale).is_integer() else smoothed > blown - BLOWN_UP_MARGIN:
        raise Failure("the text looks blown up, not drawn at its size")
    # At a fractional scale the size is rounded up to whole pixels of the buffer.
    step = 120 // math.gcd(round(scale * 120), 120)
    whole = tuple(-(-length // step) * step for length in plain_size)
    if session.geometry() != whole:
        raise Failure(f"the window is {session.geometry()} logical pixels at scale {scale}, {plain_size} at 1, "
                      f"not {whole}")
    sizes = [big / small for big, small in zip((image.width, image.height), (plain_image.width, plain_image.height))]
    tall = sum(line.bottom - line.top for line in lines) / sum(line.bottom - line.top for line in plain_lines)
    print(f"screenshot {image.width}x{image.height} at scale {scale}, {plain_image.width}x{plain_image.height} at 1; "
          f"text {tall:.2f} times as tall")
    if not all(0.95 * scale <= figure <= 1.05 * scale for figure in sizes + [tall]):
        raise Failure(f"the picture is not {scale} times the size: " + ", ".join(f"{f:.2f}" for f in sizes + [tall]))


# At a fractional scale a glyph's edge cannot stay a whole pixel on strokes
# that are not whole: the text must be clearly sharper than the picture at
# scale 1 blown up (measured 0.12 to 0.2 apart; a buffer a pixel short of
# the window, stretched by the compositor, was as smooth as blown up).
BLOWN_UP_MARGIN = 0.08


def blown_up_share(plain, lines, width, height):
    """The smoothed share of the picture at scale 1 blown up to width x
    height by a linear filter, as a compositor scales a buffer."""
    ppm = b"P6\n%d %d\n255\n" % (plain.width, plain.height) + bytes(plain.rgb)
    data = subprocess.run(["convert", "ppm:-", "-filter", "Triangle", "-resize", f"{width}x{height}!", "ppm:-"],
                          input=ppm, capture_output=True, check=True, timeout=30).stdout
    down = height / plain.height
    grown = [replace(line, top=int(line.top * down), bottom=int(line.bottom * down + 0.999)) for line in lines]
    return smoothed_share(parse_ppm(data, plain.light), grown)


def without_seat(session):
    # No window tree to ask on weston; the program must simply live and stay silent.
    time.sleep(3)
    if session.process.poll() is not None:
        raise Failure(f"the program ended with status {session.process.returncode} on a compositor without a seat")


def on_gnome(session):
    """On GNOME's compositor, which draws no title bars for Wayland windows,
    libdecor's names the window; the window reads right, runs a search by
    pointer and keyboard, and its title bar's close button ends the program
    with status 0."""
    def titled():
        # Read as it holds still, not in the middle of a redraw.
        lines = session.read_as(settled(session.title_bar, "the title bar"), [TITLE])
        if [line.text for line in lines] != [TITLE]:
            raise Pending(f"the title bar reads {[line.text for line in lines]}")
        return True

    poll(titled, DEFAULT_TIMEOUT)
    session.wait_for_lines(screen())
    one_request(session)
    session.press_close_button()
    status = session.wait_for_exit(EXIT_SECONDS)
    if status != 0:
        raise Failure(f"the program ended with status {status} after its close button")


# The program waits for a paste's text this long at most.
PASTE_LIMIT_SECONDS = 5
# Far below the full core that waiting by polling takes, far above a blinking caret's frames.
IDLE_CPU_SHARE = 0.25
# A close ends the program within 1 s whatever it waits for; the rest is the
# compositor passing the request on, on a loaded machine.
CLOSE_SECONDS = 1.5


def paste(session, primary):
    """Ctrl+V in the X entry, or a middle click on it."""
    if primary:
        session.click_at(*session.entry_of("Change X"), button=2)
    else:
        session.key("ctrl+v")


def stopped_owner(session, primary=False):
    """A paste from a client that has stopped (wl-copy under SIGSTOP): the
    window goes on taking keys, idle, and drops the paste after its limit."""
    session.wait_for_lines(screen())
    session.set_clipboard("77", primary)
    owner = session.clipboard_owner.process
    os.kill(owner.pid, signal.SIGSTOP)
    try:
        session.click_entry_of("Change X")
        paste(session, primary)
        session.type_text("5")
        session.wait_for_lines(screen(x_entry="5"))
        share = cpu_share(session, 2)
        if share > IDLE_CPU_SHARE:
            raise Failure(f"waiting for the paste, the program used {share:.0%} of a core")
        time.sleep(PASTE_LIMIT_SECONDS)
    finally:
        os.kill(owner.pid, signal.SIGCONT)
    # Sent now, the text comes too late to go in.
    time.sleep(1)
    session.type_text("6")
    session.wait_for_lines(screen(x_entry="56"))
    # Pasting works again once the selection's owner answers; a middle click
    # pastes where it is pressed, the end of the text here.
    session.set_clipboard("88", primary)
    paste(session, primary)
    session.wait_for_lines(screen(x_entry="5688"))
    # A close while a paste waits.
    owner = session.clipboard_owner.process
    os.kill(owner.pid, signal.SIGSTOP)
    try:
        paste(session, primary)
        time.sleep(0.5)
        session.request_close()
        status = session.wait_for_exit(CLOSE_SECONDS)
    finally:
        os.kill(owner.pid, signal.SIGCONT)
    if status != 0:
        raise Failure(f"closed while a paste waited, the program ended with status {status}")


def primary_paste(session):
    """What another client selected (wl-copy --primary) goes where the middle
    button is pressed in an entry, first line only, as on X11."""
    session.wait_for_lines(screen())
    session.set_clipboard("31\n2", primary=True)
    session.click_at(*session.entry_of("Change Y"), button=2)
    session.wait_for_lines(screen(n_entry="31"))
    session.key("Return")
    session.wait_for_lines(screen("No Errors", n="31", n_entry="31"))


def primary_offered(session):
    """Text selected in an entry is PRIMARY for other clients: by Ctrl+A, and
    by a drag across it."""
    def held(text):
        wait_for_selection(session, text, f"the selection {text!r} made PRIMARY", primary=True)

    session.wait_for_lines(screen())
    session.click_entry_of("Change X")
    session.type_text("777")
    session.key("ctrl+a")
    held("777")
    # Another client takes PRIMARY; the same text selected again is offered again.
    session.set_clipboard("1", primary=True)
    session.click_entry_of("Change Y")
    session.type_text("4321")
    _, lines = session.wait_for_lines(screen(x_entry="777", n_entry="4321"))
    row = lines[-3]
    words = [word for word in row.words if word.text == "4321"]
    if not words:
        raise Failure(f"no 4321 in the N entry's row: {row.text!r}")
    top, bottom = row.top, row.bottom
    # At a person's pace: the press, then the pointer across the text, then the release.
    session.move_pointer_to(words[0].right + 2, (top + bottom) / 2)
    session.input.send("press 1")
    for x in (words[0].center[0], words[0].left - 2):
        time.sleep(0.2)
        session.move_pointer_to(x, (top + bottom) / 2)
    time.sleep(0.2)
    session.input.send("release 1")
    held("4321")


def virtual_keyboard(session):
    """Keys from a virtual keyboard with a keymap of its own (wtype's: a key
    for each keysym, numbered from 1, where US has Escape) are what its keymap
    says: digits into either entry, Escape, Tab and Return."""
    def wtype(*args):
        done = subprocess.run(["wtype", *args], env=session.env(), capture_output=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"wtype {' '.join(args)}: {done.stderr.decode(errors='replace')}")

    session.wait_for_lines(screen())
    session.click_entry_of("Change X")
    wtype("1000")
    session.wait_for_lines(screen(x_entry="1000"))
    # Tab to "Change X", Return presses it.
    wtype("-k", "Tab")
    wtype("-k", "Return")
    session.wait_for_lines(screen("No Errors", x="1000", x_entry="1000"))
    session.click_entry_of("Change Y")
    wtype("9")
    session.wait_for_lines(screen("No Errors", x="1000", x_entry="1000", n_entry="9"))
    # Escape takes back what was typed since the entry began editing.
    wtype("-k", "Escape")
    session.wait_for_lines(screen("No Errors", x="1000", x_entry="1000"))
    session.click_entry_of("Change Y")
    wtype("4")
    wtype("-k", "Return")
    session.wait_for_lines(screen("No Errors", x="1000", n="4", x_entry="1000", n_entry="4"))


def idle_under_pointer(session):
    """A pointer resting over the window wakes it no more than one elsewhere:
    over a label, and over an entry, where the cursor is the text beam."""
    session.wait_for_lines(screen())
    session.key("Tab")
    for where in ("Current Values", "Change Y"):
        x, y = session.entry_of(where) if where == "Change Y" else session.locate(where).center
        session.move_pointer_to(x, y)
        time.sleep(1)
        woke = main_thread_wake_ups(session, 3)
        if woke:
            raise Failure(f"with the pointer resting over {where!r} the idle window woke {woke} times in 3 s")


# cursor-shape-v1's shapes.
SHAPES = {1: "default", 9: "text"}


def cursor(session):
    """The pointer over the window is the desktop's arrow, and the text beam
    over an entry: shapes the compositor draws where it offers cursor-shape-v1
    (sway 1.10), else the theme's cursor of the default size (24, loaded at 48
    for scale 2: the blank theme's 2 x 2 image) at the output's scale. Read
    from the program's own protocol log (WAYLAND_DEBUG)."""
    shapes = session.input.offers("wp_cursor_shape_manager_v1")
    session.wait_for_lines(screen())
    session.key("Tab")
    requests = []
    for where, shape in (("Current Values", 1), ("Change Y", 9)):
        x, y = session.entry_of(where) if where == "Change Y" else session.locate(where).center
        session.move_pointer_to(x, y)
        time.sleep(1)
        log = session.said()
        if shapes:
            asked = [int(found)
                     for found in re.findall(r"wp_cursor_shape_device_v1[@#]\d+\.set_shape\(\d+, (\d+)\)", log)]
            if not asked or asked[-1] != shape:
                raise Failure(f"over {where!r} the program asked for shapes {asked}, not last {SHAPES[shape]!r}")
            if re.search(r"wl_pointer[@#]\d+\.set_cursor\(\d+, wl_surface[@#]", log):
                raise Failure("the program drew a cursor of its own where the compositor draws shapes")
            requests.append(asked[-1])
        else:
            surfaces = re.findall(r"wl_pointer[@#]\d+\.set_cursor\(\d+, wl_surface[@#](\d+)", log)
            if not surfaces:
                raise Failure(f"over {where!r} the program set no cursor")
            scales = re.findall(r"wl_surface[@#]" + surfaces[-1] + r"\.set_buffer_scale\((\d+)\)", log)
            damaged = re.findall(r"wl_surface[@#]" + surfaces[-1] + r"\.damage\(0, 0, (\d+), (\d+)\)", log)
            if not scales or int(scales[-1]) != session.scale or not damaged or damaged[-1] != ("2", "2"):
                raise Failure(f"the cursor is at buffer scale {scales[-1:]} and {damaged[-1:]} pixels, "
                              f"not {session.scale} and the 2 x 2 of the size 48")
            requests.append(f"scale {scales[-1]}, {damaged[-1][0]} px")
    print("cursor requests: " + ", ".join(map(str, requests)))
    # Set only as it changes: one request over the label, one over the entry.
    counted = len(re.findall(r"set_shape\(|wl_pointer[@#]\d+\.set_cursor\(", session.said()))
    if counted > 4:
        raise Failure(f"the program set its cursor {counted} times for two changes of shape")


def fractional(session):
    """At a fractional scale (wp_fractional_scale_v1) the window is drawn at
    that scale, its text as sharp as a window's made at that size, and clicks
    on Run and in the entries land where they are drawn; the font is
    rasterised once, at that scale (the start-up marks of the --marked build
    say whether it was made again)."""
    scale = session.scale
    sharp_at_scale(session)
    one_request(session)
    marked = session.marked_program
    if not marked:
        raise Failure("fractional scales need --marked, the program built with start-up marks")
    with WaylandSession(marked, input=session.input_helper, scale=scale) as twin:
        twin.wait_for_lines(screen())
        time.sleep(1)
        marks = twin.said()
        finish(twin)
    made = [line.split("\t")[1] for line in marks.splitlines() if line.startswith("startupMark\t")]
    if "font rasterised" not in made:
        raise Failure("the marked build left no marks:\n" + marks)
    if "font made again" in made:
        raise Failure(f"at scale {scale} the font was rasterised twice: first for the output's guess, "
                      "then for the window's own scale")


@dataclass
class Case:
    """A scenario and where it runs: the compositor, also an X display, the
    output's scale, a global the compositor must offer for it to run, and the
    clients' environment beyond the session's."""
    scenario: object
    compositor: str = "sway"
    x_display: bool = False
    scale: float = 1
    needs: str = None
    env: dict = field(default_factory=dict)
    # What GTK 3 itself says there, in any GTK 3 program, when libdecor's GTK
    # plugin draws the title bar.
    gtk_says: re.Pattern = None
    # A session bus that takes connections and never answers, as a stopped daemon does.
    silent_session_bus: bool = False


SCENARIOS = {
    "native": Case(native),
    "nativeBesideX11": Case(native_window, x_display=True),
    # libdecor's plugins ask the session bus for the cursor's theme as the window is made.
    "silentSessionBus": Case(native, silent_session_bus=True),
    "withoutSeat": Case(without_seat, "weston",
                        gtk_says=re.compile(r"\(digitshifter:\d+\): Gdk-CRITICAL \*\*: [\d:.]+: "
                                            r"gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT \(seat\)' failed")),
    "gnome": Case(on_gnome, "mutter"),
    "oneClick": Case(one_click),
    "heldKey": Case(held_key),
    "scale2": Case(sharp_at_scale, scale=2),
    "stoppedClipboardOwner": Case(stopped_owner),
    "stoppedPrimaryOwner": Case(lambda session: stopped_owner(session, primary=True),
                                needs="zwp_primary_selection_device_manager_v1"),
    "primaryPaste": Case(primary_paste, needs="zwp_primary_selection_device_manager_v1"),
    "primaryOffered": Case(primary_offered, needs="zwp_primary_selection_device_manager_v1"),
    "virtualKeyboard": Case(virtual_keyboard),
    "idleUnderPointer": Case(idle_under_pointer),
    # The cursor's size left to the program's default, its requests logged.
    "cursor": Case(cursor, scale=2, env={"XCURSOR_SIZE": None, "WAYLAND_DEBUG": "1"}),
    "fractional125": Case(fractional, scale=1.25, needs="wp_fractional_scale_manager_v1"),
    "fractional15": Case(fractional, scale=1.5, needs="wp_fractional_scale_manager_v1"),
}
# The X11 scenarios that use the window only through keys, clicks, screenshots
# and the clipboard, run as they are.
for name, scenario in INPUT_SCENARIOS.items():
    SCENARIOS[name] = Case(scenario)

# A line of WAYLAND_DEBUG's log.
PROTOCOL_LINE = re.compile(r"^\[ *\d+\.\d+\] ")
# A case skipped for a protocol the compositor lacks: CTest's SKIP_RETURN_CODE.
SKIPPED = 77


class Skipped(Exception):
    pass


def main():
    def extra(parser):
        parser.add_argument("--input", required=True, help="the waylandInput helper")
        parser.add_argument("--marked", help="the program built with start-up marks (fractional scales)")

    arguments = command_line(__doc__, SCENARIOS, extra)
    case = SCENARIOS[arguments.scenario]
    if case.silent_session_bus:
        folder = tempfile.mkdtemp(prefix="silent-bus-")
        atexit.register(shutil.rmtree, folder, True)
        # Kept open to the end: a closed socket refuses at once, which stalls nobody.
        bus, address = silent_bus(folder)
        case = replace(case, env={**case.env, "DBUS_SESSION_BUS_ADDRESS": address})
    helper = os.path.abspath(arguments.input) if case.compositor == "sway" else None

    def act(session):
        if case.needs and not session.input.offers(case.needs):
            raise Skipped(f"the compositor offers no {case.needs}")
        session.marked_program = arguments.marked and os.path.abspath(arguments.marked)
        case.scenario(session)
        # Unless the scenario closed the window itself.
        if case.compositor == "sway" and session.process.poll() is None:
            finish(session)
        said = session.said()
        if case.env.get("WAYLAND_DEBUG"):
            said = "\n".join(line for line in said.splitlines() if not PROTOCOL_LINE.match(line))
        if case.gtk_says:
            said = "\n".join(line for line in said.splitlines() if line and not case.gtk_says.fullmatch(line))
        if said:
            raise Failure("the program printed:\n" + said)

    try:
        if case.compositor == "mutter":
            return run(f"wayland-{arguments.scenario}", lambda evidence: GnomeSession(arguments.program, evidence),
                       act)
        return run(f"wayland-{arguments.scenario}",
                   lambda evidence: WaylandSession(arguments.program, evidence=evidence, compositor=case.compositor,
                                                   x_display=case.x_display, input=helper, scale=case.scale,
                                                   extra_env=case.env), act)
    except Skipped as reason:
        print(f"SKIPPED: {reason}")
        return SKIPPED


if __name__ == "__main__":
    sys.exit(main())
