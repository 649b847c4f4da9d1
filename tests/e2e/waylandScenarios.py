#!/usr/bin/env python3
"""Scenarios of the real program on a headless Wayland compositor: its window
is the compositor's own (xdg-shell, app_id digitshifter), not an X11 window
through XWayland, also when DISPLAY names an X server too; its first screen
reads right; the idle window never wakes; the compositor's close request ends
it with status 0 and nothing printed; and on a compositor without a seat
(weston's headless backend) it starts and stays up.

usage: waylandScenarios.py --program DIGITSHIFTER SCENARIO
"""

import argparse
import os
import sys
import time

from waylandSession import WaylandSession
from windowDriver import Failure, poll, Pending
from windowScenarios import finish, first_screen, main_thread_wake_ups, screen

APP_ID = "digitshifter"


def native_window(session):
    node = session.tree_node()
    if node.get("shell") != "xdg_shell" or node.get("app_id") != APP_ID:
        raise Failure(f"the window is a {node.get('shell')} window with app_id {node.get('app_id')!r}, "
                      f"not a native xdg_shell one with app_id {APP_ID!r}")


def native(session):
    native_window(session)
    first_screen(session)


def idle(session):
    # The caret of the X entry blinks for ten seconds after the start, then stays.
    session.wait_for_lines(screen())
    time.sleep(11)
    woke = main_thread_wake_ups(session, 5)
    if woke:
        raise Failure(f"the idle window woke {woke} times in 5 s")


def without_seat(session):
    # No window tree to ask on weston; the program must simply live and stay silent.
    time.sleep(3)
    if session.process.poll() is not None:
        raise Failure(f"the program ended with status {session.process.returncode} on a compositor without a seat")


# name: (scenario, compositor, also an X display)
SCENARIOS = {
    "native": (native, "sway", False),
    "nativeBesideX11": (native_window, "sway", True),
    "idle": (idle, "sway", False),
    "withoutSeat": (without_seat, "weston", False),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    arguments = parser.parse_args()
    scenario, compositor, x_display = SCENARIOS[arguments.scenario]
    started = time.monotonic()
    try:
        evidence = os.path.abspath(f"wayland-{arguments.scenario}-failure.png")
        with WaylandSession(os.path.abspath(arguments.program), evidence=evidence, compositor=compositor,
                            x_display=x_display) as session:
            scenario(session)
            if compositor == "sway":
                finish(session)
            said = session.said()
            if said:
                raise Failure("the program printed:\n" + said)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
