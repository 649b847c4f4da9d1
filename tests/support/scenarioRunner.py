"""The command line every script of the tests and benchmarks shares, and the
runner of every test. A test script keeps its scenarios (or cases) as plain
functions in a table; its command line is the program under test (--program
PATH, or PATH first), the name of one scenario from the table, and whatever
else the script adds; the scenario runs in a session the script opens, and
the test's exit status is 0 ("passed in N s") or 1 ("FAILED: why" on stderr).

    def main():
        arguments = command_line(__doc__, SCENARIOS)
        return run(f"entry-{arguments.scenario}",
                   lambda evidence: Session(arguments.program, evidence=evidence),
                   SCENARIOS[arguments.scenario])
"""

import argparse
import os
import signal
import sys
import time

from tests.support.polling import Failure


def stop(number, frame):
    # Turns a request to stop (CTest's timeout, a closed terminal) into an
    # exception, so every daemon and the program are ended on the way out.
    raise KeyboardInterrupt(f"signal {number}")


def command_line(description, scenarios=None, extra=None, optional=False, check=None, program="option"):
    """Stops on SIGTERM and SIGHUP as on Ctrl+C, then parses the command line:
    the program under test as --program PATH (program="option"), as the
    first argument ("first") or not at all (None); a scenario named in
    scenarios (leave it out with optional); what extra(parser) adds after
    it; and check(arguments), which names what is wrong with the arguments as
    a whole, or None. Any argument named program is made absolute."""
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop)
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    if program == "option":
        parser.add_argument("--program", required=True)
    elif program == "first":
        parser.add_argument("program")
    if scenarios is not None:
        parser.add_argument("scenario", nargs="?" if optional else None, choices=sorted(scenarios))
    if extra:
        extra(parser)
    arguments = parser.parse_args()
    wrong = check(arguments) if check else None
    if wrong:
        parser.error(wrong)
    if getattr(arguments, "program", None):
        arguments.program = os.path.abspath(arguments.program)
    return arguments


def run(name, open_session, act):
    """Opens a session with open_session(evidence), where a failure leaves its
    last screenshot (NAME-failure.png here), and does act(session) in it; with
    no open_session (None), act(None). Returns the test's exit status, the
    reason for a failure on stderr."""
    started = time.monotonic()
    try:
        if open_session is None:
            act(None)
        else:
            with open_session(os.path.abspath(f"{name}-failure.png")) as session:
                act(session)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"passed in {time.monotonic() - started:.1f} s")
    return 0
