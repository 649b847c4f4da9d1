"""The window draws only what changed since the picture it draws over: each
case here changes something, waits until the window is steady (the caret
stops blinking 10 s after the last input, so every blink in between was a
frame of its own), and then checks that the picture equals a frame drawn
whole in the same state. Something that forces a whole frame without changing
the state draws that one: on X11 a real expose (another window mapped over a
corner of ours and taken away), on Wayland a resize by a pixel and back.
Any pixel that a partial frame left wrong shows as a difference.

Usage: python3 -m tests.e2e.partialFrames --program DIGITSHIFTER [--wayland --input WAYLANDINPUT] CASE
"""

import os
import subprocess
import sys
import time

from tests.e2e.waylandSession import WaylandSession
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, Session
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run
from tests.support.xserver import Daemon

# Longer than the caret's dark phase (0.4 s) and its lit one (0.8 s) together.
STEADY_SECONDS = 1.5
# The blink stops 10 s after the last input; a loaded machine gets some more.
STEADY_TIMEOUT = 40
# Where the other window covers ours on X11, clear of the controls the cases point at.
CORNER = 24


def picture(session):
    """The window's pixels exactly, as the display server has them: (width, height, bytes)."""
    if isinstance(session, WaylandSession):
        x, y, width, height = session.content_rect()
        command = ["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"]
    else:
        command = ["import", "-silent", "-window", session.window, "-depth", "8", "ppm:-"]
    data = subprocess.run(command, env=session.env(), capture_output=True, check=True,
                          timeout=DEFAULT_TIMEOUT).stdout
    header = data.split(maxsplit=4)
    return int(header[1]), int(header[2]), header[4]


def steady(session):
    """The picture once it has not changed for STEADY_SECONDS."""
    seen = [picture(session), time.monotonic()]

    def unchanged():
        now = picture(session)
        if now != seen[0]:
            seen[:] = [now, time.monotonic()]
        if time.monotonic() - seen[1] < STEADY_SECONDS:
            raise Pending("the window still changes")
        return now

    return poll(unchanged, STEADY_TIMEOUT, "the window to stop changing", interval=0.2)


def drawn_whole_x11(session):
    """Another window over the top left corner of ours, then gone: the X
    server sends an expose, and the window draws itself whole."""
    fields = dict(line.split("=", 1) for line in session.xdotool("getwindowgeometry", "--shell",
                                                                 session.window).split())
    geometry = f"{CORNER}x{CORNER}+{fields['X']}+{fields['Y']}"
    title = "covering the corner"

    def mapped(daemon):
        return bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=session.env(),
                                   capture_output=True, timeout=DEFAULT_TIMEOUT).stdout.strip())

    with Daemon(session.workdir, "cover.log", "the covering window",
                ["xmessage", "-geometry", geometry, "-title", title, "-name", title, "."],
                DEFAULT_TIMEOUT, session.env(), politely=True, ready=mapped):
        pass


def resize(session, width, height):
    if isinstance(session, WaylandSession):
        # sway sizes the window with its title bar and borders.
        node = session.tree_node()
        outer, inner = node["rect"], node["window_rect"]
        session.compositor.swaymsg(f"[pid={session.process.pid}]", "resize", "set",
                                   "width", f"{width + outer['width'] - inner['width']}px",
                                   "height", f"{height + outer['height'] - inner['height']}px")
    else:
        session.xdotool("windowsize", "--sync", session.window, str(width), str(height))

    def done():
        if session.geometry() != (width, height):
            raise Pending(f"the window is {session.geometry()}, not yet {width}x{height}")
        return True

    poll(done, DEFAULT_TIMEOUT, f"the window at {width}x{height}")


def drawn_whole_wayland(session):
    """A resize by a pixel and back: each configure draws the window whole."""
    width, height = session.geometry()
    resize(session, width + 1, height)
    resize(session, width, height)


def same_as_whole(session, name):
    partial = steady(session)
    if isinstance(session, WaylandSession):
        drawn_whole_wayland(session)
    else:
        drawn_whole_x11(session)
    whole = steady(session)
    if partial == whole:
        return
    width, height, pixels = partial
    if (width, height) != whole[:2]:
        raise Failure(f"the window is {whole[0]}x{whole[1]} drawn whole, {width}x{height} before")
    differing = [index // 3 for index in range(0, len(pixels), 3) if pixels[index:index + 3] != whole[2][index:index + 3]]
    xs = [index % width for index in differing]
    ys = [index // width for index in differing]
    for label, (w, h, data) in (("partial", partial), ("whole", whole)):
        with open(f"{name}-{label}.ppm", "wb") as file:
            file.write(b"P6\n%d %d\n255\n" % (w, h) + data)
    raise Failure(f"{len(differing)} pixels differ from a frame drawn whole, within x {min(xs)}-{max(xs)}, "
                  f"y {min(ys)}-{max(ys)} (both pictures kept as {name}-partial.ppm, {name}-whole.ppm)")


def control(session, caption):
    return session.locate(caption).center


def blink(session):
    """Only the caret blinks from the start on, then stays lit."""


def typed_digit(session):
    session.type_text("7")


def point_at(session, x, y):
    if isinstance(session, WaylandSession):
        session.move_pointer_to(x, y)
    else:
        session.move_pointer(x, y)


def hover(session):
    point_at(session, *control(session, "Run"))


def menu_closed(session):
    x, y = session.entry_of("Change X")
    if isinstance(session, WaylandSession):
        session.right_click_at(x, y)
    else:
        session.xdotool(*session.pointer_move(x, y), "click", "3")
    poll(lambda: control(session, "Select All"), DEFAULT_TIMEOUT, "the menu's Select All")
    session.key("Escape")
    session.park_pointer()


def resized(session):
    width, height = session.geometry()
    resize(session, width + 150, height)
    session.type_text("42")


def rescaled(session):
    session.compositor.swaymsg("output", "HEADLESS-1", "scale", "2")
    session.scale = 2
    # Whole on the output, which is half as large in logical pixels now.
    session.compositor.swaymsg(f"[pid={session.process.pid}]", "move", "position", "0", "0")
    session.type_text("5")


# name: (what changes, where: "x11", "wayland" or both)
CASES = {
    "blink": (blink, ("x11", "wayland")),
    "typedDigit": (typed_digit, ("x11", "wayland")),
    # On sway the resize that draws the whole frame leaves the button unhovered
    # until the pointer moves again: no frame drawn whole to compare with.
    "hover": (hover, ("x11",)),
    "menuClosed": (menu_closed, ("x11", "wayland")),
    "resized": (resized, ("x11", "wayland")),
    # X11 has no scale of its own to change while the window runs.
    "rescaled": (rescaled, ("wayland",)),
}


def main():
    def extra(parser):
        parser.add_argument("--wayland", action="store_true", help="on a headless sway instead of Xvfb")
        parser.add_argument("--input", help="the waylandInput helper, for --wayland")

    arguments = command_line(__doc__, CASES, extra,
                             check=lambda given: "--wayland needs --input" if given.wayland and not given.input
                             else None)
    change, where = CASES[arguments.scenario]
    server = "wayland" if arguments.wayland else "x11"
    if server not in where:
        print(f"FAILED: {arguments.scenario} is not a case on {server}", file=sys.stderr)
        return 1
    name = f"partialFrames-{server}-{arguments.scenario}"

    def act(session):
        change(session)
        same_as_whole(session, os.path.abspath(name))

    if arguments.wayland:
        return run(name, lambda evidence: WaylandSession(arguments.program, evidence=evidence,
                                                         input=os.path.abspath(arguments.input)), act)
    return run(name, lambda evidence: Session(arguments.program, evidence=evidence), act)


if __name__ == "__main__":
    sys.exit(main())
