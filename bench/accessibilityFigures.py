"""What a screen reader costs the window, measured side by side in one run
on private desktops (tests/accessibility/atspiDesktop.py), RUNS runs of each:

1. exec → the window mapped (MapNotify on the root window, read through Xlib
   as it comes), with an accessibility bus in reach (the bridge on) and on an
   X server and session bus without one (off), taking turns; for the bridge
   on also exec → the application on the accessibility bus.
2. Context switches of the UI thread (/proc/PID/task/PID/status, voluntary
   and not) over 5 s of idling with the focus on a button (no caret blinks),
   with Orca running and without, taking turns.
3. Run's AT-SPI action → its messages arriving here: "Calculating..."
   and the result, each event dated as this process receives it.

Needs build/digitshifter and the test packages (scripts/install-dependencies.sh test).
Usage: /usr/bin/python3 -m bench.accessibilityFigures [RUNS] [BUILD]   (default: 10, build)
"""

import contextlib
import os
import subprocess
import tempfile
import time

from bench.benchArguments import runs_and_build, summary
from tests.accessibility.atspiDesktop import WAIT_SECONDS, AtspiDesktop, Program, bare_session_bus, private_environment
from tests.accessibility.realWindow import TITLE, RealWindow, mapped_window, program_environment
from tests.support.polling import Failure, poll
from tests.support.scenarioRunner import command_line
from tests.support.xserver import MapWatch, XDisplay, send_delete_window

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

IDLE_SECONDS = 5


def close_window(program, display_name, window):
    send_delete_window(display_name, int(window))
    try:
        program.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end when its window was closed") from None


def on_bus(desktop):
    return any(application.get_name() == TITLE for application in desktop.applications())


def start_on(desktop, watch, program, workdir):
    """exec → mapped and exec → on the accessibility bus, the bridge on; in ms."""
    started = time.monotonic_ns()
    digitshifter = Program([program], program_environment(desktop.environment), workdir, desktop.pump)
    mapped = watch.wait_for_map()
    # Polled as fast as the registry answers.
    while not on_bus(desktop):
        if time.monotonic_ns() - started > 20e9:
            raise Failure("the application did not come onto the accessibility bus")
    joined = time.monotonic_ns()
    window = mapped_window(digitshifter.process.pid, desktop.environment, lambda: True)
    close_window(digitshifter, desktop.display.name, window)
    digitshifter.close()
    poll(lambda: not on_bus(desktop), WAIT_SECONDS, "the application to leave the bus", interval=0.01)
    return (mapped - started) / 1e6, (joined - started) / 1e6


def start_off(display, environment, watch, program, workdir):
    """exec → mapped with no accessibility bus in reach; in ms."""
    started = time.monotonic_ns()
    digitshifter = Program([program], program_environment(environment), workdir, lambda: None)
    mapped = watch.wait_for_map()
    window = mapped_window(digitshifter.process.pid, environment, lambda: True)
    close_window(digitshifter, display.name, window)
    digitshifter.close()
    return (mapped - started) / 1e6


def start_ups(desktop, program, workdir, runs):
    """[((on mapped, on the bus), off mapped)], the two taking turns, each
    first in every other round, after a warm-up round."""
    plain_display = XDisplay(workdir)
    bare_bus = None
    watches = []
    try:
        # A session bus for both, so that both ask the desktop portal for the look.
        bare_bus = bare_session_bus(workdir, plain_display.name)
        plain = private_environment(workdir, plain_display.name, bare_bus.address)
        watches = [MapWatch(desktop.display.name), MapWatch(plain_display.name)]

        def on():
            return start_on(desktop, watches[0], program, workdir)

        def off():
            return start_off(plain_display, plain, watches[1], program, workdir)
        results = []
        for index in range(runs + 1):
            if index % 2 == 0:
                pair = (on(), off())
            else:
                pair = tuple(reversed((off(), on())))
            if index > 0:
                results.append(pair)
        return results
    finally:
        for watch in watches:
            watch.close()
        if bare_bus:
            bare_bus.close()
        plain_display.close()


def context_switches(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status if "ctxt_switches" in line)
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


def idle_switches(desktop, program, orca):
    """The UI thread's context switches over IDLE_SECONDS, the focus on "Change X"."""
    window = RealWindow(desktop, program)
    window.key("Tab")
    button = next(child for child in walk(window.application) if child.get_name() == "Change X")
    poll(lambda: "focused" in [s.value_nick for s in button.get_state_set().get_states()], WAIT_SECONDS,
         'the focus on "Change X"', pump=desktop.pump)
    if orca:
        orca.program.wait_for_line(lambda line: line.startswith("SPEECH OUTPUT: 'Change X"), "Orca speaking")
    # Past the frames that the last input and the last question asked for.
    time.sleep(1)
    pid = window.program.process.pid
    before = context_switches(pid)
    time.sleep(IDLE_SECONDS)
    count = context_switches(pid) - before
    window.close()
    return count


def walk(accessible):
    yield accessible
    for index in range(accessible.get_child_count()):
        yield from walk(accessible.get_child_at_index(index))


def message_times(desktop, program, runs):
    """Run's action → "Calculating..." and → the result, each shown as the
    notification's new name; in ms."""
    Atspi, GLib = desktop.Atspi, desktop.GLib
    window = RealWindow(desktop, program)
    objects = list(walk(window.application))
    n_entry = [o for o in objects if o.get_role_name() == "text"][1]
    change_y = next(o for o in objects if o.get_name() == "Change Y")
    run = next(o for o in objects if o.get_name() == "Run")
    arrived = []
    def heard(event):
        if event.source.get_role() == Atspi.Role.NOTIFICATION:
            arrived.append((time.monotonic_ns(), event.any_data))
    listener = Atspi.EventListener.new(heard)
    listener.register("object:property-change:accessible-name")
    desktop.settle()
    context = GLib.MainContext.default()

    def wait_for(matches):
        # Blocks in GLib's poll, so an event is dated as soon as it is read.
        deadline = time.monotonic() + 20
        while True:
            for index, (when, message) in enumerate(arrived):
                if matches(message):
                    del arrived[:index + 1]
                    return when
            if time.monotonic() > deadline:
                raise Failure(f"no message came; had {arrived}")
            timeout = GLib.timeout_add(100, lambda: False)
            context.iteration(True)
            with contextlib.suppress(Exception):
                GLib.source_remove(timeout)

    times = []
    for index in range(runs):
        # A new N each time, so the result line changes each time.
        n = "4" if index % 2 == 0 else "5"
        n_entry.set_text_contents(n)
        change_y.do_action(0)
        wait_for(lambda message: message.endswith(f"N: {n}"))
        started = time.monotonic_ns()
        run.do_action(0)
        calculating = wait_for(lambda message: message == "Calculating...")
        result = wait_for(lambda message: f"Smallest {n}-parasitic number:" in message)
        times.append(((calculating - started) / 1e6, (result - started) / 1e6))
    listener.deregister("object:property-change:accessible-name")
    window.close()
    return times


def main():
    def extra(parser):
        runs_and_build(parser)

    arguments = command_line(__doc__, program=None, extra=extra)
    runs = arguments.runs
    program = os.path.abspath(os.path.join(arguments.build, "digitshifter"))
    load = open("/proc/loadavg").read().split()[:3]
    with tempfile.TemporaryDirectory(prefix="a11y-figures-") as workdir:
        with AtspiDesktop(workdir) as desktop:
            starts = start_ups(desktop, program, workdir, runs)

            quiet, listening = [], []
            for _ in range(runs):
                quiet.append(idle_switches(desktop, program, None))
                orca = desktop.start_orca()
                listening.append(idle_switches(desktop, program, orca))
                orca.program.close()
                desktop.programs.remove(orca.program)

            announced = message_times(desktop, program, max(runs, 10))

    print(f"{runs} runs each; load average before: {' '.join(load)}\n")
    print("| bridge | exec → window mapped (ms) | exec → on the accessibility bus (ms) | mapped → on the bus (ms) |")
    print("|---|---|---|---|")
    print(f"| on | {summary([on[0] for on, _ in starts])} | {summary([on[1] for on, _ in starts])} "
          f"| {summary([on[1] - on[0] for on, _ in starts])} |")
    print(f"| off (a session bus without accessibility bus) | {summary([off for _, off in starts])} | – | – |")
    ratios = [on[0] / off for on, off in starts]
    print(f"\non ÷ off, exec → mapped, run by run: {summary(ratios, 2)}\n")
    print(f"| screen reader | UI thread's context switches over {IDLE_SECONDS} s idle |")
    print("|---|---|")
    print(f"| none | {summary(quiet)} |")
    print(f"| Orca | {summary(listening)} |\n")
    print("| Run's action (AT-SPI) → | message shown, received here (ms) |")
    print("|---|---|")
    print(f'| "Calculating..." | {summary([c for c, _ in announced])} |')
    print(f"| the result | {summary([r for _, r in announced])} |")


if __name__ == "__main__":
    main()
