"""Scenarios of the real program on a headless Wayland compositor: its window
is the compositor's own (xdg-shell, app_id digitshifter), not an X11 window
through XWayland, also when DISPLAY names an X server too; its first screen
reads right; the compositor's close request ends it with status 0 and nothing
printed; on a compositor without a seat (weston's headless backend) it starts
and stays up; on GNOME's (mutter, nested in an Xvfb) libdecor draws its title
bar, whose close button ends it. On sway, with the tests' own keyboard and
pointer, the X11 scenarios that do not reach for X itself run again, and a
few of Wayland's own: one click, a held key, and an output at scale 2.

usage: python3 -m tests.e2e.waylandScenarios --program DIGITSHIFTER --input WAYLANDINPUT SCENARIO
"""

import os
import signal
import sys
import time

from tests.e2e.gnomeSession import GnomeSession
from tests.e2e.waylandSession import WaylandSession
from tests.e2e.windowSteps import (EXIT_SECONDS, INPUT_SCENARIOS, cpu_share, finish, first_screen, one_request, screen,
                                   smoothed_share)
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, TITLE, settled
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run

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


def sharp_at_scale_2(session):
    """At scale 2 the window keeps its size in logical pixels and its buffer
    is drawn at twice that, the font rasterised for it, as on X11 at 192 dpi
    (highDpi): the screenshot, at the output's pixels, reads as the first
    screen, and its text is drawn at twice the size, not blown up. Blown up,
    by any filter, a glyph's smoothed edge grows as thick as its stroke, so
    the share of the ink that is edge stays (or grows, when smoothed); drawn
    at the size, the edge stays about a pixel wide on strokes twice as
    thick, and its share falls."""
    with WaylandSession(session.program, input=session.input_helper) as plain:
        plain_image, plain_lines = plain.wait_for_lines(screen())
        plain_size = plain.geometry()
        finish(plain)
    image, lines = session.wait_for_lines(screen())
    smoothed, plain_smoothed = smoothed_share(image, lines), smoothed_share(plain_image, plain_lines)
    print(f"smoothed-edge pixels: {plain_smoothed:.0%} of the ink at scale 1, {smoothed:.0%} at scale 2")
    if smoothed > 0.8 * plain_smoothed:
        raise Failure("the text looks blown up, not drawn at its size")
    if session.geometry() != plain_size:
        raise Failure(f"the window is {session.geometry()} logical pixels at scale 2, {plain_size} at 1")
    sizes = [big / small for big, small in zip((image.width, image.height), (plain_image.width, plain_image.height))]
    tall = sum(line.bottom - line.top for line in lines) / sum(line.bottom - line.top for line in plain_lines)
    print(f"screenshot {image.width}x{image.height} at scale 2, {plain_image.width}x{plain_image.height} at 1; "
          f"text {tall:.2f} times as tall")
    if not all(1.9 <= figure <= 2.1 for figure in sizes + [tall]):
        raise Failure("the picture is not twice the size: " + ", ".join(f"{f:.2f}" for f in sizes + [tall]))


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


def stopped_clipboard_owner(session):
    """A paste from a client that has stopped (wl-copy under SIGSTOP): the
    window goes on taking keys, idle, and drops the paste after its limit."""
    session.wait_for_lines(screen())
    session.set_clipboard("77")
    owner = session.clipboard_owner.process
    os.kill(owner.pid, signal.SIGSTOP)
    try:
        session.click_entry_of("Change X")
        session.key("ctrl+v")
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
    # Pasting works again once the clipboard's owner answers.
    session.set_clipboard("88")
    session.key("ctrl+v")
    session.wait_for_lines(screen(x_entry="5688"))
    # A close while a paste waits.
    owner = session.clipboard_owner.process
    os.kill(owner.pid, signal.SIGSTOP)
    try:
        session.key("ctrl+v")
        time.sleep(0.5)
        session.request_close()
        status = session.wait_for_exit(CLOSE_SECONDS)
    finally:
        os.kill(owner.pid, signal.SIGCONT)
    if status != 0:
        raise Failure(f"closed while a paste waited, the program ended with status {status}")


# name: (scenario, compositor, also an X display, the output's scale)
SCENARIOS = {
    "native": (native, "sway", False, 1),
    "nativeBesideX11": (native_window, "sway", True, 1),
    "withoutSeat": (without_seat, "weston", False, 1),
    "gnome": (on_gnome, "mutter", False, 1),
    "oneClick": (one_click, "sway", False, 1),
    "heldKey": (held_key, "sway", False, 1),
    "scale2": (sharp_at_scale_2, "sway", False, 2),
    "stoppedClipboardOwner": (stopped_clipboard_owner, "sway", False, 1),
}
# The X11 scenarios that use the window only through keys, clicks, screenshots
# and the clipboard, run as they are.
for name, scenario in INPUT_SCENARIOS.items():
    SCENARIOS[name] = (scenario, "sway", False, 1)


def main():
    arguments = command_line(__doc__, SCENARIOS, lambda parser: parser.add_argument(
        "--input", required=True, help="the waylandInput helper"))
    scenario, compositor, x_display, scale = SCENARIOS[arguments.scenario]
    helper = os.path.abspath(arguments.input) if compositor == "sway" else None

    def act(session):
        scenario(session)
        # Unless the scenario closed the window itself.
        if compositor == "sway" and session.process.poll() is None:
            finish(session)
        said = session.said()
        if said:
            raise Failure("the program printed:\n" + said)

    if compositor == "mutter":
        return run(f"wayland-{arguments.scenario}", lambda evidence: GnomeSession(arguments.program, evidence), act)
    return run(f"wayland-{arguments.scenario}",
               lambda evidence: WaylandSession(arguments.program, evidence=evidence, compositor=compositor,
                                               x_display=x_display, input=helper, scale=scale), act)


if __name__ == "__main__":
    sys.exit(main())
