"""Takes the README's picture of the program on GNOME's compositor (mutter,
nested in a private Xvfb): natively on Wayland with libdecor's title bar
after a run with N = 4, and below it the same program through X11
(Xwayland) in mutter's own frame. The native window is checked to read right
before the picture is taken.

usage: python3 -m tests.e2e.gnomePicture --program DIGITSHIFTER PNG
"""

import os
import sys

from tests.e2e.gnomeSession import GnomeSession
from tests.support.scenarioRunner import command_line, run
from tests.e2e.windowSteps import one_request, screen

MARGIN = 24


def main():
    arguments = command_line(__doc__, extra=lambda parser: parser.add_argument("png"))
    path = os.path.abspath(arguments.png)

    def act(session):
        one_request(session)
        # Room beneath for the twin: mutter 48 opens it over the first.
        session.frame = session.drag_frame(session.frame, MARGIN)
        left, top, _, height = session.frame
        # The twin's own window, below its title bar (as tall as the first's at most).
        twin = session.open_x11_twin((left, top + 2 * height + MARGIN // 2 - session.window_height()))
        # A click on a label gives the native window the focus back, so it
        # shows as the active one.
        session.click("Current Values")
        session.park_pointer()
        session.wait_for_lines(screen("No Errors related to calculations", n="4", n_entry="4",
                                      result="Smallest 4-parasitic number: 102564"))
        session.picture([session.frame, twin], MARGIN).to_png(path)

    return run("gnome-picture", lambda evidence: GnomeSession(arguments.program, evidence, x11=True), act)


if __name__ == "__main__":
    sys.exit(main())
