"""Closes the window while a search is under way: the process must end within
a second, with status 0 and nothing on stderr, so no sanitizer report either.

usage: python3 -m tests.faults.closeDuringSearch [--thread-sanitizer] SLOW_SEARCH_WINDOW
The program is the digitshifter window with a search that runs for a minute
and creates the file named by its argument when it starts. A program built
with ThreadSanitizer is given the pause that ThreadSanitizer makes at exit on
purpose (atexit_sleep_ms, a second unless TSAN_OPTIONS says otherwise).
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

from tests.support.polling import Failure, poll
from tests.support.scenarioRunner import command_line, run
from tests.support.xserver import XDisplay, end_group, send_delete_window

TITLE = "^digitshifter$"
# Generous for a loaded 2-core machine under a sanitizer; every wait polls.
STARTUP_TIMEOUT = 60.0
EXIT_LIMIT = 1.0
# The Run button spans the window's width just above the result line; a taller
# window only grows the gap above the hint lines, so measure from the bottom.
RUN_BUTTON_FROM_BOTTOM = 39


def thread_sanitizer_exit_pause():
    for option in os.environ.get("TSAN_OPTIONS", "").replace(",", ":").split(":"):
        name, _, value = option.partition("=")
        if name.strip() == "atexit_sleep_ms":
            return int(value) / 1000
    return 1.0


def main(program, exit_limit):
    workdir = tempfile.mkdtemp(prefix="digitshifter-faults-")
    started = os.path.join(workdir, "search-started")
    stderr_path = os.path.join(workdir, "stderr.txt")
    open(stderr_path, "wb").close()
    xvfb = XDisplay(workdir, timeout=STARTUP_TIMEOUT)
    display = xvfb.name
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
    # Mesa draws and writes its shader cache on threads of its own, which sync
    # in ways ThreadSanitizer cannot see; without them the only threads are the
    # program's, and nothing is written to the home folder.
    env.update(DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", LP_NUM_THREADS="0",
               MESA_SHADER_CACHE_DISABLE="true")

    def xdotool(*args):
        done = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                              timeout=STARTUP_TIMEOUT)
        return done.stdout if done.returncode == 0 else ""

    process = None
    try:
        with open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([program, started], env=env, cwd=workdir,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=stderr, start_new_session=True)

        def visible_window():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode} before showing a window")
            return xdotool("search", "--onlyvisible", "--name", TITLE).split()

        window = poll(visible_window, STARTUP_TIMEOUT, "the window", interval=0.05)[0]
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        run_at = (width // 2, height - RUN_BUTTON_FROM_BOTTOM)

        # A click that lands before the first frame may go unseen, so click
        # again until the search says it started.
        deadline = time.monotonic() + STARTUP_TIMEOUT
        while not os.path.exists(started):
            if time.monotonic() >= deadline:
                raise Failure(f"Run at {run_at} in a {width}x{height} window started no search")
            xdotool("mousemove", "--window", window, *map(str, run_at), "click", "1")
            with contextlib.suppress(Failure):
                poll(lambda: os.path.exists(started), 3.0, "the search", interval=0.05)

        send_delete_window(display, int(window))
        closed_at = time.monotonic()
        try:
            status = process.wait(timeout=exit_limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still ran {exit_limit:.1f} s after its window was closed") from None
        took = time.monotonic() - closed_at

        if status != 0:
            raise Failure(f"the program ended with status {status}")
        if os.path.getsize(stderr_path) != 0:
            raise Failure("the program wrote to stderr")
        print(f"closed during a search: ended with status 0 after {took:.2f} s")
    except Failure:
        for name in ("stderr.txt", "xvfb.log"):
            with open(os.path.join(workdir, name), "rb") as said:
                sys.stdout.write(f"{name}:\n" + said.read().decode("utf-8", "replace"))
        raise
    finally:
        if process is not None:
            end_group(process)
        xvfb.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    arguments = command_line(__doc__, program="first", extra=lambda parser: parser.add_argument(
        "--thread-sanitizer", action="store_true", help="the program is built with ThreadSanitizer"))
    limit = EXIT_LIMIT + (thread_sanitizer_exit_pause() if arguments.thread_sanitizer else 0)
    sys.exit(run("closeDuringSearch", None, lambda _: main(arguments.program, limit)))
