"""Times the window's start on the headless sway of waylandFigures.py with a
session bus that answers and with a socket that takes connections and never
answers as the session bus (as a stopped daemon does), the two taking turns:
exec → first frame committed, median (min–max) and run by run.

Usage: /usr/bin/python3 -m bench.waylandSilentBus [RUNS] [BUILD]
  (default: 10 runs, the clone's build/, built already)
"""

import os
import tempfile

from bench.benchArguments import runs_and_build, summary
from bench.waylandFigures import desktop, timed_start
from tests.support.scenarioRunner import command_line
from tests.support.sessionBus import silent_bus


def main():
    arguments = command_line(__doc__, program=None, extra=runs_and_build)
    program = [os.path.join(arguments.build, "digitshifter")]
    with tempfile.TemporaryDirectory() as workdir, desktop(workdir) as (_, env), \
            tempfile.TemporaryDirectory() as bus_folder:
        # Kept open to the end: a closed socket refuses at once, which stalls nobody.
        listening, address = silent_bus(bus_folder)
        cases = {"a session bus that answers": env,
                 "a socket that never answers as the session bus": {**env, "DBUS_SESSION_BUS_ADDRESS": address}}
        timed_start(program, env, workdir)
        taken = {name: [] for name in cases}
        for _ in range(arguments.runs):
            for name, case_env in cases.items():
                taken[name].append(timed_start(program, case_env, workdir)["firstFrameMs"])
        listening.close()
    for name, values in taken.items():
        listed = ", ".join(f"{value:.1f}" for value in values)
        print(f"- {name}: {summary(values)} ms; {listed}")


if __name__ == "__main__":
    main()
