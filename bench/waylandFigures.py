"""Times the window's start on a headless sway, side by side with the bare
GLFW window (the program's own context creation), a window of ImGui text
(the same context creation) on the project's and on stock GLFW and ImGui,
and galculator (GTK 3, natively on Wayland), and, where libdecor's GTK
plugin is installed (which starts GTK 3 in the program), digitshifter with
the cairo plugin alone, from the client's own record of what it asked of the
compositor: with WAYLAND_DEBUG=client libwayland writes every request with
its time (CLOCK_REALTIME, in ms with µs, kept to 32 bits of µs). A frame is a
commit of wl_surface with a buffer attached since the last commit; only the
surface of the client's xdg_toplevel counts.

Each start is dated from the exec (CLOCK_REALTIME, read in the child right
before execve): → the first request (the connection made), → the first frame
committed, and → the last frame before the window settled (no frame for
500 ms), with the frames committed up to then, whether the first frame's
buffer (shared memory, whose size the log gives) had the size of the last
one, and the CPU time of the program's threads once settled. Then, without
WAYLAND_DEBUG, idle runs: the UI thread's wake-ups (its context switches,
voluntary and not) over 5 s from 11 s after the exec, when digitshifter's
caret has stopped blinking, the CPU used in those 5 s, and RSS.

sway runs as nobody (it refuses root) in a runtime folder of its own, as in
tests/e2e/waylandSession.py, with every xdg_shell window floating, so a window
keeps its own size instead of being tiled to the output. One session bus
serves all runs. The programs take turns, one run each a round (the first
of each round going round too), after one warm-up round: RUNS rounds of
start-ups, then IDLE_RUNS rounds of idling.

Mesa's shader cache is one folder for the whole run, filled by the warm-up
round; with COLD_SHADER_CACHE=1 every start gets a new empty one instead, as
a first start after installing does.

Usage: [COLD_SHADER_CACHE=1] [BUILD_DIR=DIR] /usr/bin/python3 -m bench.waylandFigures [RUNS] [IDLE_RUNS]
  (default: 10, 3; builds into build/, or uses DIR as already built)
"""

import contextlib
import glob
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from tests.e2e.waylandSession import Compositor
from tests.support.scenarioRunner import command_line
from tests.support.sessionBus import SessionBus

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

QUIET_MS = 500
TIMEOUT_S = 30
IDLE_AFTER_S = 11
IDLE_SECONDS = 5
WRAP_US = 1 << 32  # libwayland keeps the time in an unsigned int of µs

DIGITSHIFTER = "digitshifter"
FLOOR = "bare GLFW window, same context creation (EGL, GLX fall-back)"
TEXT_WINDOW = "ImGui text window, same context creation, our GLFW and ImGui"
STOCK_TEXT_WINDOW = "ImGui text window, same context creation, stock GLFW and ImGui"
CAIRO_PLUGIN = "digitshifter, libdecor's cairo plugin alone (not GTK's)"
# Where Debian puts libdecor's plugins, by the machine's multiarch folder.
LIBDECOR_PLUGINS = next(iter(glob.glob("/usr/lib/*/libdecor/plugins-1")), "/usr/lib/libdecor/plugins-1")
COLD = os.environ.get("COLD_SHADER_CACHE") == "1"

# libwayland 1.23 (Debian 13) names the queue and writes objects as name#id, 1.21 as name@id.
REQUEST = re.compile(r"^\[\s*(\d+)\.(\d+)\]\s+(?:\{[^}]*\}\s+)?-> (\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$")
NEW_ID = re.compile(r"new id (\w+)[@#](\d+)")


def realtime_us():
    return time.clock_gettime_ns(time.CLOCK_REALTIME) // 1000


def since(start_us, stamp_us):
    """stamp − start in ms, both taken modulo WRAP_US."""
    return ((stamp_us - start_us) % WRAP_US) / 1000


class Frames:
    """The toplevel's frames, read from the client's WAYLAND_DEBUG lines as they come."""

    def __init__(self):
        self.surface_of = {}  # xdg_surface id → wl_surface id
        self.toplevel = None  # its wl_surface id
        self.pending = set()  # surfaces with a buffer attached since their last commit
        self.committed = []  # µs (mod WRAP_US) of each frame of the toplevel
        self.first_request = None  # µs (mod WRAP_US): the connection made
        self.buffer_size = {}  # wl_buffer id → (width, height), for shared-memory buffers
        self.attached = {}  # wl_surface id → the buffer attached since its last commit
        self.sizes = []  # the buffer size of each frame of the toplevel, (width, height)
        self.last_cpu_ms = None  # the client's CPU time as its last frame was read from its log

    def feed(self, line):
        found = REQUEST.match(line)
        if not found:
            return
        stamp = (int(found[1]) * 1000 + int(found[2])) % WRAP_US
        if self.first_request is None:
            self.first_request = stamp
        interface, number, request, arguments = found[3], int(found[4]), found[5], found[6]
        if interface == "xdg_wm_base" and request == "get_xdg_surface":
            created = NEW_ID.search(arguments)
            surface = re.search(r"wl_surface[@#](\d+)", arguments)
            if created and surface:
                self.surface_of[int(created[2])] = int(surface[1])
        elif interface == "xdg_surface" and request == "get_toplevel" and self.toplevel is None:
            self.toplevel = self.surface_of.get(number)
        elif interface == "wl_shm_pool" and request == "create_buffer":
            created = NEW_ID.search(arguments)
            sizes = arguments.split(", ")
            if created and len(sizes) >= 4:
                self.buffer_size[int(created[2])] = (int(sizes[2]), int(sizes[3]))
        elif interface == "wl_surface" and request == "attach":
            if arguments.startswith("nil"):
                self.pending.discard(number)
            else:
                self.pending.add(number)
                buffer = re.match(r"wl_buffer[@#](\d+)", arguments)
                self.attached[number] = int(buffer[1]) if buffer else None
        elif interface == "wl_surface" and request == "commit" and number in self.pending:
            self.pending.discard(number)
            if number == self.toplevel:
                self.sizes.append(self.buffer_size.get(self.attached.get(number)))
                self.committed.append(stamp)


def cpu_ms(pid):
    """Time on a CPU of all the process's threads so far, those that ended too:
    its CPU clock, in ns, the clock id built as clock_getcpuclockid builds it
    (/proc's per-thread counts lose the threads that ended, its totals count
    10 ms ticks)."""
    return time.clock_gettime_ns(((~pid) << 3) | 2) / 1e6


def wake_ups(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as file:
        return sum(int(line.split()[1]) for line in file
                   if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def start(command, env, errors):
    """Forks and execs the command in a session of its own; its pid and exec time in µs
    (CLOCK_REALTIME), and the same moment in ms on CLOCK_MONOTONIC."""
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read)
            os.setsid()
            nowhere = os.open(os.devnull, os.O_RDWR)
            os.dup2(nowhere, 0)
            os.dup2(nowhere, 1)
            log = os.open(errors, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(log, 2)
            os.close(log)
            os.write(write, f"{realtime_us()} {time.clock_gettime_ns(time.CLOCK_MONOTONIC)}".encode())
            os.close(write)
            os.execvpe(command[0], command, env)
        finally:
            os._exit(127)
    os.close(write)
    with os.fdopen(read) as file:
        times = file.read().split()
    if len(times) != 2:
        raise RuntimeError(f"could not start {command[0]}")
    return pid, int(times[0]), int(times[1]) / 1e6


def end(pid):
    try:
        os.killpg(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            return
        time.sleep(0.01)
    os.killpg(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def watch_frames(pid, name, errors):
    """The client's frames from its log, read until it has committed none for QUIET_MS."""
    frames = Frames()
    with open(errors, errors="replace") as log:
        deadline = time.monotonic() + TIMEOUT_S
        partial = ""
        while time.monotonic() < deadline:
            chunk = log.read()
            lines = (partial + chunk).split("\n")
            partial = lines.pop()
            committed = len(frames.committed)
            for line in lines:
                frames.feed(line)
            # Read within 5 ms of the commit: the poll's period.
            if len(frames.committed) > committed:
                frames.last_cpu_ms = cpu_ms(pid)
            if frames.committed and since(frames.committed[-1], realtime_us() % WRAP_US) >= QUIET_MS:
                return frames
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                raise RuntimeError(f"{name} ended before its window settled")
            time.sleep(0.005)
    raise RuntimeError(f"{name}: no frame, or no settling, within {TIMEOUT_S} s")


def shader_cache(env, workdir):
    """The environment of one start: with a cold cache, a new empty folder of its own."""
    if not COLD:
        return env
    return {**env, "MESA_SHADER_CACHE_DIR": tempfile.mkdtemp(prefix="coldCache.", dir=workdir)}


def drop_cache(env):
    if COLD:
        shutil.rmtree(env["MESA_SHADER_CACHE_DIR"], ignore_errors=True)


def timed_start(command, env, workdir):
    errors = os.path.join(workdir, "client.log")
    env = shader_cache(env, workdir)
    pid, exec_us, _ = start(command, {**env, "WAYLAND_DEBUG": "client"}, errors)
    try:
        frames = watch_frames(pid, command[0], errors)
        return {
            "connectedMs": since(exec_us % WRAP_US, frames.first_request),
            "firstFrameMs": since(exec_us % WRAP_US, frames.committed[0]),
            "settledFrameMs": since(exec_us % WRAP_US, frames.committed[-1]),
            "frames": len(frames.committed),
            # 1 where the first frame was drawn for another size than the settled one
            "firstFrameMisfit": int(frames.sizes[0] != frames.sizes[-1]),
            "cpuMs": frames.last_cpu_ms,
            "cpuSettledMs": cpu_ms(pid),
        }
    finally:
        end(pid)
        drop_cache(env)


def idle_run(command, env, workdir):
    env = shader_cache(env, workdir)
    pid, exec_us, _ = start(command, env, os.path.join(workdir, "idle.log"))
    try:
        time.sleep(max(0.0, IDLE_AFTER_S - (realtime_us() - exec_us) / 1e6))
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            raise RuntimeError(f"{command[0]} ended while idling")
        woke, cpu = wake_ups(pid), cpu_ms(pid)
        time.sleep(IDLE_SECONDS)
        return {"wakeUps": wake_ups(pid) - woke,
                "idleCpuPercent": (cpu_ms(pid) - cpu) / 10 / IDLE_SECONDS,
                "rssMiB": rss_mib(pid)}
    finally:
        end(pid)
        drop_cache(env)


def figure(values, decimals=1):
    if not values:
        return "–"
    low, high = min(values), max(values)
    if low == high:
        return f"{low:.{decimals}f}"
    return f"{statistics.median(values):.{decimals}f} ({low:.{decimals}f}–{high:.{decimals}f})"


def install_comparisons():
    subprocess.run([os.path.join(ROOT, "scripts", "install-dependencies.sh"), "build", "test"], check=True)
    missing = [package for package in ("galculator", "dbus-daemon")
               if b"install ok installed" not in subprocess.run(
                   ["dpkg-query", "-W", "-f=${Status}", package], capture_output=True).stdout]
    if missing:
        root = [] if os.geteuid() == 0 else ["sudo"]
        print("Installing: " + " ".join(missing), file=sys.stderr)
        quiet = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        done = subprocess.run(root + ["apt-get", "update", "-qq"], env=quiet).returncode == 0 and \
            subprocess.run(root + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                           env=quiet).returncode == 0
        if not done:
            print("could not install " + " ".join(missing) + ": left out of the comparison", file=sys.stderr)
    if "BUILD_DIR" not in os.environ:
        subprocess.run([os.path.join(ROOT, "scripts", "build.sh"), "test"], check=True, stdout=subprocess.DEVNULL)


@contextlib.contextmanager
def desktop(workdir):
    """sway with every xdg_shell window floating, a session bus, and the programs' environment."""
    with Compositor(workdir, "sway") as compositor, SessionBus(workdir) as bus:
        compositor.swaymsg('for_window [shell="xdg_shell"] floating enable')
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "WAYLAND_SOCKET")}
        env.update(WAYLAND_DISPLAY=compositor.socket, XDG_RUNTIME_DIR=compositor.runtime,
                   LIBGL_ALWAYS_SOFTWARE="1", GDK_BACKEND="wayland", DBUS_SESSION_BUS_ADDRESS=bus.address,
                   # Made explicit, so that no cache of earlier runs or of other work decides the figures.
                   MESA_SHADER_CACHE_DIR=os.path.join(workdir, "shaderCache"))
        os.mkdir(env["MESA_SHADER_CACHE_DIR"])
        yield compositor, env


def window_size(compositor, pid):
    for node in compositor.windows():
        if node["pid"] == pid:
            return f"{node['rect']['width']}x{node['rect']['height']}"
    raise RuntimeError("the warm-up's window is not in sway's tree")


def main():
    def extra(parser):
        parser.add_argument("runs", nargs="?", type=int, default=10)
        parser.add_argument("idle_runs", nargs="?", type=int, default=3)

    arguments = command_line(__doc__, program=None, extra=extra)
    runs, idle_runs = arguments.runs, arguments.idle_runs
    build = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
    install_comparisons()
    with tempfile.TemporaryDirectory() as workdir, desktop(workdir) as (compositor, env):
        # The other windows open at digitshifter's size, learnt in the warm-up.
        pid, _, _ = start([os.path.join(build, DIGITSHIFTER)], env, os.path.join(workdir, "warm-up.log"))
        time.sleep(2)
        size = window_size(compositor, pid)
        end(pid)
        programs = [(DIGITSHIFTER, [os.path.join(build, DIGITSHIFTER)], {}),
                    (FLOOR, [os.path.join(build, "bench", "bareGlfwWindow"), "--size", size], {}),
                    (TEXT_WINDOW, [os.path.join(build, "bench", "imguiTextWindow"), "--size", size], {}),
                    (STOCK_TEXT_WINDOW, [os.path.join(build, "bench", "imguiTextWindowStockGlfw"),
                                         "--size", size], {})]
        # libdecor takes its GTK plugin where it is installed, which starts GTK 3
        # in the program: beside it, the same program with the cairo plugin alone.
        if os.path.exists(os.path.join(LIBDECOR_PLUGINS, "libdecor-gtk.so")):
            cairo_only = os.path.join(workdir, "cairo-plugin")
            os.mkdir(cairo_only)
            os.symlink(os.path.join(LIBDECOR_PLUGINS, "libdecor-cairo.so"),
                       os.path.join(cairo_only, "libdecor-cairo.so"))
            programs.insert(1, (CAIRO_PLUGIN, [os.path.join(build, DIGITSHIFTER)],
                                {"LIBDECOR_PLUGIN_DIR": cairo_only}))
        galculator = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "galculator"],
                                    capture_output=True, text=True)
        galculator = f"galculator {galculator.stdout} (GTK 3)" if galculator.returncode == 0 else None
        if galculator:
            programs.append((galculator, ["galculator"], {}))
        for _, command, extra in programs:
            timed_start(command, {**env, **extra}, workdir)

        load_before = open("/proc/loadavg").read().split()[:3]
        taken = {name: [] for name, _, _ in programs}
        for number in range(runs):
            print(f"start-ups: round {number + 1} of {runs}", file=sys.stderr)
            turn = number % len(programs)
            for name, command, extra in programs[turn:] + programs[:turn]:
                taken[name].append(timed_start(command, {**env, **extra}, workdir))
        idled = {name: [] for name, _, _ in programs}
        for number in range(idle_runs):
            print(f"idle: round {number + 1} of {idle_runs}", file=sys.stderr)
            for name, command, extra in programs:
                idled[name].append(idle_run(command, {**env, **extra}, workdir))
        load_after = open("/proc/loadavg").read().split()[:3]

    def column(table, name, key):
        return [run[key] for run in table[name]]

    print(f"Load average (1, 5, 15 min) before: {' '.join(load_before)}; after: {' '.join(load_after)}.")
    print("Mesa's shader cache: " + ("cold, a new empty folder for each start.\n" if COLD else
                                     "warm, one folder for the whole run, filled by the warm-up round.\n"))
    print(f"Median (min–max) of {runs} start-ups and {idle_runs} idle runs:\n")
    headings = ["program", "exec → first request (ms)", "exec → first frame committed (ms)",
                "exec → last frame before settling (ms)", "frames by then",
                "first frames of another size than the last", "CPU time by then (ms)", "CPU time once settled (ms)",
                "UI thread's wake-ups in 5 s idle", "idle CPU (one core)", "RSS (MiB)"]
    print("| " + " | ".join(headings) + " |")
    print("|" + "---|" * len(headings))
    for name, _, _ in programs:
        cells = [name, figure(column(taken, name, "connectedMs")), figure(column(taken, name, "firstFrameMs")),
                 figure(column(taken, name, "settledFrameMs")), figure(column(taken, name, "frames"), 0),
                 f"{sum(column(taken, name, 'firstFrameMisfit'))} of {len(taken[name])}",
                 figure(column(taken, name, "cpuMs"), 0), figure(column(taken, name, "cpuSettledMs"), 0),
                 figure(column(idled, name, "wakeUps"), 0),
                 figure(column(idled, name, "idleCpuPercent")) + " %", figure(column(idled, name, "rssMiB"))]
        print("| " + " | ".join(cells) + " |")
    print("\nEach ÷ the bare window of its round, median (min–max), then run by run:\n")
    for name, _, _ in programs:
        if name == FLOOR:
            continue
        for key, what in (("firstFrameMs", "exec → first frame"), ("settledFrameMs", "exec → last frame"),
                          ("cpuMs", "CPU time by then")):
            ratios = [mine[key] / floor[key] for mine, floor in zip(taken[name], taken[FLOOR])]
            listed = ", ".join(f"{ratio:.2f}" for ratio in ratios)
            print(f"- {name}, {what}: {figure(ratios, 2)}; {listed}")

    print(f"\n{DIGITSHIFTER} ÷ each, run by run (RSS over the idle runs), median (min–max):\n")
    print("| ÷ | exec → first frame | exec → last frame before settling | CPU time by then | RSS |")
    print("|---|---|---|---|---|")
    for other in (FLOOR, CAIRO_PLUGIN, STOCK_TEXT_WINDOW, galculator):
        if other not in taken:
            continue
        cells = [other]
        for table, key in ((taken, "firstFrameMs"), (taken, "settledFrameMs"), (taken, "cpuMs"),
                           (idled, "rssMiB")):
            pairs = zip(table[DIGITSHIFTER], table[other])
            cells.append(figure([mine[key] / theirs[key] for mine, theirs in pairs], 2))
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
