"""Where digitshifter's memory goes beyond the ImGui text window on stock GLFW.

Starts each program on one Xvfb with one session bus, as startupBreakdown.py
does, with one Mesa shader cache for the run that two first starts of each
fill (after one, digitshifter still compiled 2 MiB of LLVM code on the next);
then starts each again, reads /proc/PID/smaps 6 s later (the window
settled, the accessibility module opened) and sums the resident memory by
library, the heap, anonymous memory and the program itself. Prints the
totals, the libraries grouped by what brings them, and every mapping whose
resident size differs by 0.1 MiB or more.

Usage: /usr/bin/python3 -m bench.memoryBreakdown [BUILD]   (default: build)
Build first: ./scripts/build.sh test
"""

import collections
import os
import subprocess
import tempfile
import time

from bench import startupBreakdown
from tests.support.scenarioRunner import command_line

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTLE_S = 6

GROUPS = {
    "the accessibility layer (ATK, its bridge, libatspi, libdbus and what they load)":
        ["libatk-bridge-2.0", "libatspi", "libatk-1.0", "libdbus-1", "libsystemd", "libgcrypt", "libgpg-error",
         "liblz4", "liblzma", "libcap", "libzstd", "libXi"],
    "GLib, GObject and GIO (the desktop's settings over D-Bus) and what they load":
        ["libgio-2.0", "libglib-2.0", "libgobject-2.0", "libgmodule-2.0", "libmount", "libblkid", "libselinux",
         "libffi", "libpcre2-8", "libz"],
    "fontconfig and FreeType": ["libfontconfig", "libfreetype", "libexpat", "libpng16", "libbrotlidec",
                                "libbrotlicommon"],
    "Mesa's LLVM (code it compiled and the pages of it in use)": ["libLLVM-15", "libLLVM"],
    "heap and anonymous memory (thread stacks among it)": ["[heap]", "[anon]"],
}


def resident(pid, program):
    """Resident KiB by mapping: a library by its name, the program, [heap], [stack], [anon]."""
    sizes = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            parts = line.split()
            if "-" in parts[0] and not parts[0].endswith(":"):
                path = parts[5] if len(parts) > 5 else "[anon]"
                base = os.path.basename(path)
                if os.path.realpath(path) == os.path.realpath(program):
                    name = "[program]"
                elif base.startswith("lib") and ".so" in base:
                    name = base.split(".so")[0]
                else:
                    name = path if path.startswith("[") else base
            elif parts[0] == "Rss:":
                sizes[name] += int(parts[1])
    return sizes


def main():
    arguments = command_line(__doc__, program=None, extra=lambda parser: parser.add_argument(
        "build", nargs="?", default=os.path.join(ROOT, "build")))
    build = os.path.abspath(arguments.build)
    programs = [os.path.join(build, "digitshifter"), os.path.join(build, "bench", "imguiTextWindowStockGlfw")]
    with tempfile.TemporaryDirectory() as workdir, startupBreakdown.desktop(workdir) as display:
        env = {name: value for name, value in os.environ.items()
               if name not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE")}
        env.update(DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1")
        taken = {}
        for program in programs:
            for warm_up in (True, True, False):
                started = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                time.sleep(SETTLE_S)
                if not warm_up:
                    taken[program] = resident(started.pid, program)
                started.terminate()
                started.wait()
    mine, theirs = (taken[program] for program in programs)

    def mib(kib):
        return f"{kib / 1024:.1f}"

    print(f"Resident, warm cache, {SETTLE_S} s after the start: digitshifter {mib(sum(mine.values()))} MiB, "
          f"the ImGui text window on stock GLFW {mib(sum(theirs.values()))} MiB.\n")
    print("| what | digitshifter (MiB) | text window (MiB) | difference (MiB) |")
    print("|---|---|---|---|")
    for label, names in GROUPS.items():
        print(f"| {label} | {mib(sum(mine[n] for n in names))} | {mib(sum(theirs[n] for n in names))} | "
              f"{sum(mine[n] - theirs[n] for n in names) / 1024:+.1f} |")
    grouped = {name for names in GROUPS.values() for name in names}
    rest = [name for name in set(mine) | set(theirs) if name not in grouped]
    print(f"| the rest (the programs, libstdc++, Mesa, X, ...) | {mib(sum(mine[n] for n in rest))} | "
          f"{mib(sum(theirs[n] for n in rest))} | {sum(mine[n] - theirs[n] for n in rest) / 1024:+.1f} |")
    print("\nEvery mapping that differs by 0.1 MiB or more:\n")
    for name in sorted(set(mine) | set(theirs), key=lambda n: theirs[n] - mine[n]):
        if abs(mine[name] - theirs[name]) >= 102:
            print(f"- {name}: {mib(mine[name])} against {mib(theirs[name])}")


if __name__ == "__main__":
    main()
