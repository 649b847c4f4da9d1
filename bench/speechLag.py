"""How soon Orca speaks what the window tells it, beside a GTK 3 window of
the same shape (bench/gtkReferenceWindow.py), taking turns in one run on a
private desktop (tests/accessibility/atspiDesktop.py), RUNS windows of each:

1. Tab to the spoken focus: from the Tab's press, sent through XTest from
   this process, to the line of Orca's speech that names the control the
   focus moved to; four Tabs a window, from the X entry round to "Run".
2. The last echo of fast typing: ten digits typed 30 ms apart into the
   focused X entry, from the last digit's press to Orca's echo of it.

Times are this process's CLOCK_MONOTONIC as the press is flushed to the X
server and as Orca's line is read. Needs build/digitshifter and the test
packages (scripts/install-dependencies.sh test).

Usage: /usr/bin/python3 -m bench.speechLag [RUNS] [BUILD]   (default: 10, build)
"""

import ctypes
import ctypes.util
import os
import queue
import statistics
import sys
import tempfile
import time

from bench.benchArguments import runs_and_build, summary
from tests.accessibility.atspiDesktop import AtspiDesktop, adopt_orphans
from tests.accessibility.realWindow import RealWindow
from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

GTK_WINDOW = os.path.join(ROOT, "bench", "gtkReferenceWindow.py")
WAIT_SECONDS = 10
HOLD_SECONDS = 0.03
DIGITS = "1234567890"
# Where each Tab from the X entry takes the focus, as Orca names it.
TAB_STOPS = ("Change X", "Input N entry here", "Change Y", "Run")


class Keyboard:
    """Key presses through XTest on the desktop's X server, dated as they are flushed."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise Failure(f"cannot open {display_name}")

    def press(self, name):
        """Presses and releases the key; returns when the press went out."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        pressed = time.monotonic()
        time.sleep(HOLD_SECONDS)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return pressed

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Speech:
    """Orca's lines, read as they come (see tests/accessibility/speakingOrca.py)."""

    def __init__(self, orca):
        self.lines = orca.program.lines

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    def until(self, matches, what):
        """The time of the first utterance that matches."""
        deadline = time.monotonic() + WAIT_SECONDS
        heard = []
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f"Orca did not say {what}; it said {heard}") from None
            heard.append(line)
            when = time.monotonic()
            if line is None:
                raise Failure("Orca ended")
            if line.startswith("SPEECH OUTPUT: '") and matches(line[len("SPEECH OUTPUT: '"):-1]):
                return when


def measure(desktop, keyboard, program, application):
    """(Tab lags, the last echo's lag) of one window, in ms, with an Orca of
    its own: one that had just seen the other window go passed over the next
    one's focus now and then (both windows have the same title)."""
    orca = desktop.start_orca()
    try:
        return measure_with(desktop, keyboard, Speech(orca), program, application)
    finally:
        orca.program.close()
        desktop.programs.remove(orca.program)


def measure_with(desktop, keyboard, speech, program, application):
    window = RealWindow(desktop, program, application=application)
    speech.until(lambda said: said.startswith("Input X value here"), "the X entry at start")
    time.sleep(0.5)
    tabs = []
    for stop in TAB_STOPS:
        speech.drain()
        pressed = keyboard.press("Tab")
        tabs.append(1e3 * (speech.until(lambda said, stop=stop: said.startswith(stop), f'"{stop}"') - pressed))
        time.sleep(0.3)
    keyboard.press("Tab")  # round to the X entry again
    speech.until(lambda said: said.startswith("Input X value here"), "the X entry again")
    time.sleep(0.5)
    speech.drain()
    for digit in DIGITS:
        last = keyboard.press(digit)
    echo = 1e3 * (speech.until(lambda said: said == DIGITS[-1], "the last digit") - last)
    window.close()
    return tabs, echo


def orca_release():
    from orca import orca_platform
    return orca_platform.version.split(".")[0]


def main():
    def extra(parser):
        runs_and_build(parser)

    arguments = command_line(__doc__, program=None, extra=extra)
    runs, build = arguments.runs, os.path.abspath(arguments.build)
    # The program and the name it goes by on the accessibility bus.
    programs = {"digitshifter": (os.path.join(build, "digitshifter"), "digitshifter"),
                "GTK 3": (GTK_WINDOW, "digitshifter-gtk")}
    tabs = {name: [] for name in programs}
    echoes = {name: [] for name in programs}
    adopt_orphans()
    with tempfile.TemporaryDirectory() as workdir, AtspiDesktop(workdir) as desktop:
        keyboard = Keyboard(desktop.display.name)
        for run in range(runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                tab_lags, echo = measure(desktop, keyboard, *programs[name])
                tabs[name].append(statistics.median(tab_lags))
                echoes[name].append(echo)
                print(f"run {run + 1} {name:12} Tab {statistics.median(tab_lags):6.1f} ms, last echo {echo:6.1f} ms",
                      flush=True)
        keyboard.close()
    print(f"\nOrca {orca_release()}, {runs} windows of each, median (min-max), ms; load {os.getloadavg()[0]:.2f}")
    for name in programs:
        print(f"{name:12} Tab to the spoken focus {summary(tabs[name])}   last echo {summary(echoes[name])}")
    print("digitshifter - GTK 3, run by run: Tab "
          + summary([a - b for a, b in zip(tabs["digitshifter"], tabs["GTK 3"])])
          + ", last echo " + summary([a - b for a, b in zip(echoes["digitshifter"], echoes["GTK 3"])]))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        sys.exit(f"FAILED: {failure}")
