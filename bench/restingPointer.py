"""What a pointer resting over the idle window costs on a headless sway: the
UI thread's wake-ups (its context switches, voluntary and not) over 20 s,
and, in a second run with WAYLAND_DEBUG=client, the cursor requests the
program made in those 20 s (wl_pointer.set_cursor, wp_cursor_shape_device_v1.
set_shape, and commits of the cursor's surface) and the buffer scale of its
cursor surface. At scale 1 and 2, with the cursor theme XCURSOR_THEME names
(Adwaita unless set; its still images have a delay), XCURSOR_SIZE unset.
The pointer rests over the window's labels after a Tab has taken the focus
from the entry, so no caret blinks.

sway runs as in tests/e2e/waylandSession.py, whose session this uses.

Usage: [BUILD_DIR=DIR] [XCURSOR_THEME=NAME] python3 -m bench.restingPointer
  (default: build/, as built by ./scripts/build.sh test)
"""

import os
import re
import time

from tests.e2e.waylandSession import WaylandSession
from tests.e2e.windowSteps import main_thread_wake_ups, screen
from tests.support.scenarioRunner import command_line

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SECONDS = 20
build = os.path.abspath(os.environ.get("BUILD_DIR", os.path.join(root, "build")))
theme = os.environ.get("XCURSOR_THEME", "Adwaita")


def resting(scale, debug):
    env = {"XCURSOR_THEME": theme, "XCURSOR_PATH": None, "XCURSOR_SIZE": None}
    if debug:
        env["WAYLAND_DEBUG"] = "client"
    with WaylandSession(os.path.join(build, "digitshifter"), input=os.path.join(build, "tests", "e2e", "waylandInput"),
                        scale=scale, extra_env=env) as session:
        session.wait_for_lines(screen())
        session.key("Tab")
        session.move_pointer_to(*session.locate("Current Values").center)
        time.sleep(2)
        before = len(session.said())
        woke = main_thread_wake_ups(session, SECONDS)
        log = session.said()[before:]
        session.request_close()
        session.wait_for_exit(5)
        return woke, log, session.said()


def main():
    command_line(__doc__, program=None)
    print(f"| scale | UI-thread wake-ups in {SECONDS} s | cursor requests in {SECONDS} s | cursor's buffer scale |")
    print("|---|---|---|---|")
    for scale in (1, 2):
        woke, _, _ = resting(scale, debug=False)
        _, log, whole = resting(scale, debug=True)
        requests = len(re.findall(r"\.set_cursor\(|\.set_shape\(", log))
        surfaces = re.findall(r"wl_pointer[@#]\d+\.set_cursor\(\d+, wl_surface[@#](\d+)", whole)
        scales = re.findall(r"wl_surface[@#]" + surfaces[-1] + r"\.set_buffer_scale\((\d+)\)", whole) if surfaces \
            else []
        shapes = re.findall(r"set_shape\(\d+, (\d+)\)", whole)
        cursor = f"shape {shapes[-1]}, drawn by sway" if shapes else (scales[-1] if scales else "none set")
        print(f"| {scale} | {woke} | {requests} | {cursor} |")


if __name__ == "__main__":
    main()
