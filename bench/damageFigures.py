"""What a frame costs where little changes, beside a GTK 3 window holding an
entry of the same size (bench/gtkEntryWindow.py): the CPU that 8 s of the
caret blinking in the focused X entry takes, in a 1900x1000 window and at the
window's own size, and the time from a key press to the window's damage of
the typed digit at 1900x1000.

On X11: Xvfb 1920x1080 with mutter as window manager, Mesa's llvmpipe; a key
pressed through XTEST and the damage seen through XDamage
(bench/keyToPixel.cpp), which also counts the window's damages during the
blinking, so a caret that stopped blinking shows. On Wayland: a headless sway
(floating windows, pixman), output 1920x1080; the key comes from the tests'
virtual keyboard (tests/e2e/waylandInput.c) and the picture is the client's
next wl_surface.commit in its WAYLAND_DEBUG log (CLOCK_REALTIME, as
bench/waylandFigures.py reads it); the blinking is counted in commits.

The programs take turns, one run each a round, the first of each round
going round too. BEFORE=PATH adds another build of digitshifter (an older
commit's) to the turns.

Usage: [BUILD_DIR=DIR] [BEFORE=PROGRAM] python3 -m bench.damageFigures [ROUNDS] [x11|wayland ...]
  (default: 3 rounds, both; builds into build/, or uses DIR as already built)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from bench.waylandFigures import WRAP_US, Frames, cpu_ms, end, realtime_us, since, start
from tests.e2e.waylandInput import VirtualInput
from tests.e2e.waylandSession import Compositor
from tests.support.scenarioRunner import command_line
from tests.support.xserver import Daemon, XDisplay

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SCREEN = (1920, 1080)
LARGE = (1900, 1000)
BLINK_SECONDS = 8
# After the window has its size: its first frames done, well inside the 10 s
# that both carets blink after the last input or the focus.
SETTLE_SECONDS = 1.0
PRESSES = 15
GTK = "GTK 3 entry"
MARGIN = 8  # digitshifter's window padding, where its X entry starts


def ticks(pid):
    """User and system CPU time so far in clock ticks (proc(5))."""
    with open(f"/proc/{pid}/stat", "rb") as file:
        fields = file.read().rpartition(b")")[2].split()
    return int(fields[11]) + int(fields[12])


def entry_geometry(size):
    """Where digitshifter's X entry lies in a window of this size: the left
    cell of its grid, below six lines of text."""
    width, _ = size
    return MARGIN, 150, (width - 3 * MARGIN) // 2, 26


def commands(build, size):
    programs = [("digitshifter", [os.path.join(build, "digitshifter")])]
    if os.environ.get("BEFORE"):
        programs.append(("digitshifter before", [os.path.abspath(os.environ["BEFORE"])]))
    # Made small and then resized, as digitshifter is: mutter maximises a new
    # window nearly as large as the screen.
    gtk = ["/usr/bin/python3", os.path.join(ROOT, "bench", "gtkEntryWindow.py"), "400", "300",
           *map(str, entry_geometry(size))]
    programs.append((GTK, gtk))
    return programs


def rotated(programs, number):
    turn = number % len(programs)
    return programs[turn:] + programs[:turn]


def waited(look, failure):
    """The first thing look() finds within 30 s."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = look()
        if found:
            return found
        time.sleep(0.05)
    raise RuntimeError(failure)


def figure(values, decimals=1):
    if not values:
        return "–"
    low, high = min(values), max(values)
    return f"{statistics.median(values):.{decimals}f} ({low:.{decimals}f}–{high:.{decimals}f})"


class X11Desktop:
    def __init__(self, workdir):
        self.workdir = workdir
        self.display = XDisplay(workdir, SCREEN, 30)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")}
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(DISPLAY=self.display.name, LIBGL_ALWAYS_SOFTWARE="1", XDG_RUNTIME_DIR=runtime,
                        GDK_BACKEND="x11", MESA_SHADER_CACHE_DIR=os.path.join(workdir, "shaderCache"))
        self.mutter = Daemon(workdir, "mutter.log", "mutter",
                             ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
                             30, self.env, politely=True, ready=self._managing)

    def _managing(self, mutter):
        said = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                              timeout=30).stdout.decode()
        return "window id" in said

    def close(self):
        self.mutter.close()
        self.display.close()

    def window_of(self, pid):
        found = waited(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                              env=self.env, capture_output=True, timeout=30).stdout.split(),
                       "no window mapped")
        return found[-1].decode()

    def size_of(self, window):
        fields = dict(line.split("=", 1) for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], env=self.env, capture_output=True,
            timeout=30).stdout.decode().split())
        return int(fields["WIDTH"]), int(fields["HEIGHT"])

    def prepare(self, pid, size):
        window = self.window_of(pid)
        if size is not None and self.size_of(window) != size:
            subprocess.run(["xdotool", "windowsize", "--sync", window, *map(str, size)], env=self.env,
                           timeout=30, check=True)
        # Active, so that its entry has the keyboard, and a key (Shift, which
        # types nothing) that starts both carets' 10 s of blinking anew.
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "shift"], env=self.env, timeout=30,
                       check=True)
        return window

    def blink_damages(self, window, tool):
        return subprocess.Popen([tool, "--display", self.display.name, "--window", window,
                                 "--count-seconds", str(BLINK_SECONDS)], stdout=subprocess.PIPE, text=True)

    def key_times(self, window, tool):
        done = subprocess.run([tool, "--display", self.display.name, "--window", window, "--presses",
                               str(PRESSES)], capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise RuntimeError(done.stderr.strip())
        return [float(value) for value in done.stdout.split()]


class WaylandDesktop:
    def __init__(self, workdir, helper):
        self.workdir = workdir
        self.compositor = Compositor(workdir, "sway")
        self.compositor.swaymsg("output", "HEADLESS-1", "resolution", f"{SCREEN[0]}x{SCREEN[1]}")
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "WAYLAND_SOCKET",
                                    "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update(WAYLAND_DISPLAY=self.compositor.socket, XDG_RUNTIME_DIR=self.compositor.runtime,
                        LIBGL_ALWAYS_SOFTWARE="1", GDK_BACKEND="wayland", **self.compositor.cursors,
                        MESA_SHADER_CACHE_DIR=os.path.join(workdir, "shaderCache"))
        self.input = VirtualInput(helper, workdir, self.env)

    def close(self):
        self.input.close()
        self.compositor.close()

    def node_of(self, pid):
        return waited(lambda: [node for node in self.compositor.windows() if node["pid"] == pid and node["visible"]],
                      "no window on the compositor")[0]

    def prepare(self, pid, size):
        node = self.node_of(pid)
        if size is not None:
            outer, inner = node["rect"], node["window_rect"]
            self.compositor.swaymsg(f"[pid={pid}]", "move", "position", "0", "0")
            self.compositor.swaymsg(f"[pid={pid}]", "resize", "set",
                                    "width", f"{size[0] + outer['width'] - inner['width']}px",
                                    "height", f"{size[1] + outer['height'] - inner['height']}px")
        self.compositor.swaymsg(f"[pid={pid}]", "focus")
        self.input.send("key Shift_L 50")
        return node


class CommitLog:
    """The toplevel's frames from a client's WAYLAND_DEBUG log, read as they come (waylandFigures.Frames)."""

    def __init__(self, path):
        self.file = open(path, errors="replace")
        self.partial = ""
        self.frames = Frames()

    @property
    def commits(self):
        return self.frames.committed

    def read(self):
        lines = (self.partial + self.file.read()).split("\n")
        self.partial = lines.pop()
        for line in lines:
            self.frames.feed(line)


def blink_x11(desktop, command, size, tool):
    pid, _, _ = start(command, desktop.env, os.path.join(desktop.workdir, "program.log"))
    try:
        window = desktop.prepare(pid, size)
        time.sleep(SETTLE_SECONDS)
        counting = desktop.blink_damages(window, tool)
        before_ticks, before_ms = ticks(pid), cpu_ms(pid)
        time.sleep(BLINK_SECONDS)
        used_ticks, used_ms = ticks(pid) - before_ticks, cpu_ms(pid) - before_ms
        damages = int(counting.communicate(timeout=30)[0])
        return {"ticks": used_ticks, "percent": used_ms / 10 / BLINK_SECONDS, "changes": damages,
                "size": desktop.size_of(window)}
    finally:
        end(pid)


def keys_x11(desktop, command, tool):
    pid, _, _ = start(command, desktop.env, os.path.join(desktop.workdir, "program.log"))
    try:
        window = desktop.prepare(pid, LARGE)
        time.sleep(SETTLE_SECONDS)
        return desktop.key_times(window, tool)
    finally:
        end(pid)


def blink_wayland(desktop, command, size):
    log_path = os.path.join(desktop.workdir, "client.log")
    pid, _, _ = start(command, {**desktop.env, "WAYLAND_DEBUG": "client"}, log_path)
    try:
        node = desktop.prepare(pid, size)
        time.sleep(SETTLE_SECONDS)
        log = CommitLog(log_path)
        log.read()
        counted = len(log.commits)
        before_ticks, before_ms = ticks(pid), cpu_ms(pid)
        time.sleep(BLINK_SECONDS)
        used_ticks, used_ms = ticks(pid) - before_ticks, cpu_ms(pid) - before_ms
        log.read()
        node = desktop.node_of(pid)
        return {"ticks": used_ticks, "percent": used_ms / 10 / BLINK_SECONDS, "changes": len(log.commits) - counted,
                "size": (node["window_rect"]["width"], node["window_rect"]["height"])}
    finally:
        end(pid)


def keys_wayland(desktop, command):
    log_path = os.path.join(desktop.workdir, "client.log")
    pid, _, _ = start(command, {**desktop.env, "WAYLAND_DEBUG": "client"}, log_path)
    try:
        desktop.prepare(pid, LARGE)
        time.sleep(SETTLE_SECONDS)
        log = CommitLog(log_path)
        times = []
        for _ in range(PRESSES):
            quiet_since = time.monotonic()
            while time.monotonic() - quiet_since < 0.3:
                counted = len(log.commits)
                time.sleep(0.05)
                log.read()
                if len(log.commits) != counted:
                    quiet_since = time.monotonic()
            counted = len(log.commits)
            pressed = realtime_us() % WRAP_US
            desktop.input.send("key 7 50")
            deadline = time.monotonic() + 5
            while len(log.commits) == counted and time.monotonic() < deadline:
                time.sleep(0.002)
                log.read()
            if len(log.commits) == counted:
                raise RuntimeError("a typed digit brought no frame")
            times.append(since(pressed, log.commits[counted]))
            time.sleep(0.3)
            desktop.input.send("key BackSpace 50")
        return times
    finally:
        end(pid)


def measure(server, build, rounds, workdir):
    tool = os.path.join(build, "bench", "keyToPixel")
    if server == "x11":
        desktop = X11Desktop(workdir)
        blink = lambda command, size: blink_x11(desktop, command, size, tool)  # noqa: E731
        keys = lambda command: keys_x11(desktop, command, tool)  # noqa: E731
    else:
        desktop = WaylandDesktop(workdir, os.path.join(build, "tests", "e2e", "waylandInput"))
        blink, keys = lambda command, size: blink_wayland(desktop, command, size), \
            lambda command: keys_wayland(desktop, command)
    try:
        # digitshifter's own size, learnt from a warm-up run, which also fills Mesa's shader cache.
        own = blink(commands(build, LARGE)[0][1], None)["size"]
        sizes = {"1900x1000": LARGE, f"own size ({own[0]}x{own[1]})": own}
        blinks = {label: {} for label in sizes}
        typed = {}
        for number in range(rounds):
            print(f"{server}: round {number + 1} of {rounds}", file=sys.stderr)
            for label, size in sizes.items():
                for name, command in rotated(commands(build, size), number):
                    blinks[label].setdefault(name, []).append(blink(command, size))
            for name, command in rotated(commands(build, LARGE), number):
                typed.setdefault(name, []).append(statistics.median(keys(command)))
        return blinks, typed
    finally:
        desktop.close()


def report(server, blinks, typed):
    print(f"\n### {server}\n")
    print("| window | program | CPU ticks in 8 s | CPU (one core) | changes shown in 8 s (damages or commits) |")
    print("|---|---|---|---|---|")
    for label, table in blinks.items():
        for name, runs in table.items():
            print(f"| {label} | {name} | {figure([run['ticks'] for run in runs], 0)} | "
                  f"{figure([run['percent'] for run in runs], 2)} % | {figure([run['changes'] for run in runs], 0)} |")
    print("\ndigitshifter ÷ GTK 3, CPU of the blinking, run by run:\n")
    for label, table in blinks.items():
        for name in table:
            if name == GTK:
                continue
            ratios = [mine["percent"] / max(theirs["percent"], 1e-3) for mine, theirs in zip(table[name], table[GTK])]
            print(f"- {label}, {name}: {figure(ratios, 2)}; " + ", ".join(f"{ratio:.2f}" for ratio in ratios))
    print("\nKey press → the digit shown at 1900x1000, median of each run's "
          f"{PRESSES} presses (ms), and ÷ GTK 3 run by run:\n")
    for name, runs in typed.items():
        line = f"- {name}: {figure(runs, 2)} ms"
        if name != GTK:
            ratios = [mine / theirs for mine, theirs in zip(runs, typed[GTK])]
            line += f"; ÷ GTK 3: {figure(ratios, 2)}; " + ", ".join(f"{ratio:.2f}" for ratio in ratios)
        print(line)


def main():
    def extra(parser):
        parser.add_argument("rounds", nargs="?", type=int, default=3)
        parser.add_argument("servers", nargs="*", choices=["x11", "wayland"], default=["x11", "wayland"])

    arguments = command_line(__doc__, program=None, extra=extra)
    rounds, servers = arguments.rounds, arguments.servers
    build = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
    if "BUILD_DIR" not in os.environ:
        subprocess.run([os.path.join(ROOT, "scripts", "install-dependencies.sh"), "build", "test"], check=True)
        subprocess.run([os.path.join(ROOT, "scripts", "build.sh"), "test"], check=True, stdout=subprocess.DEVNULL)
    print(f"Median (min–max) of {rounds} rounds.")
    for server in servers:
        load_before = open("/proc/loadavg").read().split()[:3]
        with tempfile.TemporaryDirectory() as workdir:
            os.chmod(workdir, 0o755)
            os.mkdir(os.path.join(workdir, "shaderCache"))
            blinks, typed = measure(server, build, rounds, workdir)
        load_after = open("/proc/loadavg").read().split()[:3]
        report("X11 (Xvfb, mutter)" if server == "x11" else "Wayland (headless sway)", blinks, typed)
        print(f"\nLoad average (1, 5, 15 min) before: {' '.join(load_before)}; after: {' '.join(load_after)}.",
              flush=True)


if __name__ == "__main__":
    main()
