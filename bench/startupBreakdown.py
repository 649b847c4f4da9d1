"""Where digitshifter's start-up time goes, beside the bare GLFW window.

Runs the bench builds startupTimedDigitshifter and startupTimedBareWindow (the
same sources built with DIGITSHIFTER_STARTUP_MARKS, whose marks write their
CLOCK_MONOTONIC times to stderr) under windowTimer, which dates the exec, the
map and the first right picture on the same clock. One Xvfb and one session
bus serve all runs, as in windowFigures.sh; the two programs take turns, the
first of each round alternating, after one warm-up round. Prints each step's
median (min–max) in ms over RUNS runs.

With --wayland the same on a headless sway (as bench/waylandFigures.py has
it), where the first frame the client commits stands for the map and its last
frame before settling for the first right picture, both read from its
WAYLAND_DEBUG record.

Mesa's shader cache is one folder for the whole run, filled by the warm-up
round; with COLD_SHADER_CACHE=1 every start gets a new empty one instead.

Usage: [COLD_SHADER_CACHE=1] /usr/bin/python3 -m bench.startupBreakdown [--wayland] [RUNS] [BUILD]
  (from the source root; default: 10, build)
Build first: ./scripts/build.sh test
"""

import contextlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

from bench import waylandFigures
from bench.benchArguments import runs_and_build
from tests.support.scenarioRunner import command_line
from tests.support.sessionBus import SessionBus
from tests.support.xserver import XDisplay

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (step, digitshifter's span, the bare window's span): each span from one mark to
# another, of the main thread unless said otherwise; "exec", "map" and "first
# right" are windowTimer's. None where the program has no such step.
STEPS = [
    ("exec → main: loading and linking the libraries", ("exec", "process start"), ("exec", "process start")),
    ("main: the widgets, the application", ("process start", "showAndRun entered"), None),
    ("GLib/GIO set-up, the session bus asked for", ("showAndRun entered", "colour scheme asked"), None),
    ("glfwInit: the display connection", ("colour scheme asked", "display server started"),
     ("process start", "display server started")),
    ("starting the font thread", ("display server started", "font thread started"), None),
    ("window and OpenGL context (EGL, Mesa)", ("font thread started", "window created"),
     ("display server started", "window created")),
    ("waiting for the font thread", ("window created", "font received"), None),
    ("ImGui's set-up: context, backends, style", ("font received", "imgui set up"), None),
    ("waiting for the portal's answer", ("imgui set up", "look awaited"), None),
    ("natural-size frame", ("look awaited", "natural size laid out"), None),
    ("context made current, at the natural size", ("natural size laid out", "context current"), None),
    ("two hidden frames laid out (font texture uploaded)", ("context current", "hidden frames laid out"), None),
    ("the drawn frame laid out", ("hidden frames laid out", "render started"), None),
    ("first textured draw (llvmpipe compiles)", ("render started", "draw data rendered"), None),
    ("swap (the bare window: clear and swap, after showing)", ("draw data rendered", "buffers swapped"),
     ("window shown", "buffers swapped")),
    ("show: glfwShowWindow, which waits for the map (the bare window: also made current)",
     ("buffers swapped", "window shown"), ("window created", "window shown")),
    ("shown → mapped (below 0: the map came inside the show)", ("window shown", "map"), ("window shown", "map")),
    ("mapped → first right picture", ("map", "first right"), ("map", "first right")),
    ("**exec → window mapped**", ("exec", "map"), ("exec", "map")),
    ("**exec → first right picture**", ("exec", "first right"), ("exec", "first right")),
]
# Beside the main thread, dated from the exec or as spans.
ASIDE = [
    ("font thread: fontconfig lookup", "font lookup started", "font found"),
    ("font thread: reading and rasterising", "font found", "font rasterised"),
    ("font thread: all", "font lookup started", "font rasterised"),
    ("bus connection taken (on the main thread) → the portal's answer", "session bus connected", "portal answered"),
    ("after the map: first right picture → the accessibility module opened", "first right", "accessibility opening"),
    ("after the map: opening the accessibility module", "accessibility opening", "accessibility started"),
    ("after the map: opening the X input method", "accessibility started", "input method opened"),
    ("after the map: shown → first frame of the loop drawn", "window shown", "shown frame drawn"),
    ("after the map: that frame drawn → first right picture", "shown frame drawn", "first right"),
]


TOTAL = "**exec → first right picture**"


def fields(line):
    return dict(part.split("=", 1) for part in line.strip().split("\t") if "=" in part)


def marks(path):
    found = {}
    with open(path) as file:
        for line in file:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 4 and parts[0] == "startupMark":
                found.setdefault(parts[1], float(parts[3]))
    return found


def timed(timer, display, name, command, workdir):
    errors = os.path.join(workdir, "stderr")
    line = subprocess.run([timer, "--display", display, "--name", name, "--idle-seconds", "0",
                           "--stderr", errors, "--", *command],
                          check=True, capture_output=True, text=True).stdout
    result = fields(line)
    at = marks(errors)
    exec_ms = float(result["execAtMs"])
    at["exec"] = exec_ms
    at["map"] = exec_ms + float(result["execToMapMs"])
    at["first right"] = exec_ms + float(result["execToFirstRightMs"])
    return at, result


# What the steps are called on Wayland, where no map is seen.
ON_WAYLAND = {
    "show: glfwShowWindow, which waits for the map (the bare window: also made current)":
        "show: glfwShowWindow (the bare window: also made current)",
    "shown → mapped (below 0: the map came inside the show)": "shown → first frame committed",
    "mapped → first right picture": "first frame → last frame before settling",
    "**exec → window mapped**": "**exec → first frame committed**",
    "**exec → first right picture**": "**exec → last frame before settling**",
    "after the map: first right picture → the accessibility module opened":
        "after the show: last frame → the accessibility module opened",
    "after the map: opening the accessibility module": "after the show: opening the accessibility module",
    "after the map: opening the X input method": "after the show: opening the X input method (none on Wayland)",
    "after the map: shown → first frame of the loop drawn": "after the show: first frame of the loop drawn",
    "after the map: that frame drawn → first right picture": "after the show: that frame drawn → last frame",
}


def timed_on_wayland(env, command, workdir):
    """As timed, on Wayland: the first and last frames stand for the map and the first right picture."""
    errors = os.path.join(workdir, "stderr")
    pid, exec_us, exec_ms = waylandFigures.start(command, {**env, "WAYLAND_DEBUG": "client"}, errors)
    try:
        frames = waylandFigures.watch_frames(pid, command[0], errors)
    finally:
        waylandFigures.end(pid)
    at = marks(errors)
    at["exec"] = exec_ms
    at["map"] = exec_ms + waylandFigures.since(exec_us % waylandFigures.WRAP_US, frames.committed[0])
    at["first right"] = exec_ms + waylandFigures.since(exec_us % waylandFigures.WRAP_US, frames.committed[-1])
    width, height = frames.sizes[-1] or (0, 0)
    return at, {"window": f"{width}x{height}"}


def spans(at, steps):
    return {label: at[end] - at[begin] for label, begin, end in steps if begin in at and end in at}


def step_spans(at, which):
    steps = [(label, *spans_of[which]) for label, *spans_of in STEPS if spans_of[which] is not None]
    return spans(at, steps)


def figure(values):
    if not values:
        return "–"
    if len(values) == 1:
        return f"{values[0]:.1f}"
    return f"{statistics.median(values):.1f} ({min(values):.1f}–{max(values):.1f})"


@contextlib.contextmanager
def desktop(workdir):
    """An Xvfb and a session bus, as windowFigures.sh has them; the display's name."""
    with XDisplay(workdir) as display, SessionBus(workdir) as bus:
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        # Made explicit, so that no cache of earlier runs or of other work decides the figures.
        os.environ["MESA_SHADER_CACHE_DIR"] = os.path.join(workdir, "shaderCache")
        os.mkdir(os.environ["MESA_SHADER_CACHE_DIR"])
        yield display.name


def main():
    def extra(parser):
        parser.add_argument("--wayland", action="store_true", help="on a headless sway instead of Xvfb")
        runs_and_build(parser)

    arguments = command_line(__doc__, program=None, extra=extra)
    wayland, runs, build = arguments.wayland, arguments.runs, os.path.abspath(arguments.build)
    timer = os.path.join(build, "bench", "windowTimer")
    digitshifter = [os.path.join(build, "bench", "startupTimedDigitshifter")]
    with tempfile.TemporaryDirectory() as workdir, contextlib.ExitStack() as opened:
        if wayland:
            _, env = opened.enter_context(waylandFigures.desktop(workdir))

            def timed_run(name, command):
                started = waylandFigures.shader_cache(env, workdir)
                try:
                    return timed_on_wayland(started, command, workdir)
                finally:
                    waylandFigures.drop_cache(started)
        else:
            display = opened.enter_context(desktop(workdir))

            def timed_run(name, command):
                os.environ.update(waylandFigures.shader_cache(os.environ, workdir))
                try:
                    return timed(timer, display, name, command, workdir)
                finally:
                    waylandFigures.drop_cache(os.environ)

        at, warm = timed_run("warm-up", digitshifter)
        bare = [os.path.join(build, "bench", "startupTimedBareWindow"), "--size", warm["window"]]
        programs = [("digitshifter", digitshifter, 0), ("bare", bare, 1)]
        timed_run("warm-up", bare)
        load_before = open("/proc/loadavg").read().split()[:3]
        taken = {"digitshifter": [], "bare": []}
        for number in range(runs):
            print(f"round {number + 1} of {runs}", file=sys.stderr)
            for name, command, which in programs[number % 2:] + programs[:number % 2]:
                at, _ = timed_run(name, command)
                taken[name].append({**step_spans(at, which), **spans(at, ASIDE)})
                time.sleep(0.2)
        load_after = open("/proc/loadavg").read().split()[:3]

    def column(name, label):
        return [run[label] for run in taken[name] if label in run]

    print(f"Load average (1, 5, 15 min) before: {' '.join(load_before)}; after: {' '.join(load_after)}.")
    print("Mesa's shader cache: " + ("cold, a new empty folder for each start.\n" if waylandFigures.COLD else
                                     "warm, one folder for the whole run, filled by the warm-up round.\n"))
    print(f"Median (min–max) of {runs} runs, ms:\n")
    print("| step | digitshifter | bare GLFW window |")
    print("|---|---|---|")
    def named(label):
        return ON_WAYLAND.get(label, label) if wayland else label

    for label, _, bare_span in STEPS:
        print(f"| {named(label)} | {figure(column('digitshifter', label))} | "
              f"{figure(column('bare', label)) if bare_span else ''} |")
    pairs = list(zip(taken["digitshifter"], taken["bare"]))
    beyond = [mine[TOTAL] - floor[TOTAL] for mine, floor in pairs]
    ratio = [mine[TOTAL] / floor[TOTAL] for mine, floor in pairs]
    print(f"\ndigitshifter − bare window, {named(TOTAL).strip('*')}, run by run: {figure(beyond)} ms "
          f"(÷: {statistics.median(ratio):.2f} ({min(ratio):.2f}–{max(ratio):.2f}))\n")
    print(f"| beside the main thread, or after the {'show' if wayland else 'map'} | ms |")
    print("|---|---|")
    for label, _, _ in ASIDE:
        print(f"| {named(label)} | {figure(column('digitshifter', label))} |")
    overlap = [run["font thread: all"] - run["waiting for the font thread"] for run in taken["digitshifter"]
               if "font thread: all" in run and "waiting for the font thread" in run]
    print(f"| font thread: overlapped with the window's making (all − waited) | {figure(overlap)} |")


if __name__ == "__main__":
    main()
