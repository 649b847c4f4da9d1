"""What the fault scripts share: starting the program and ending what a case
started, waiting for its exit, the check of the one line a program must say
on stderr, and the command line PROGRAM CASE."""

import shutil
import subprocess

from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run
from tests.support.xserver import die_with_parent, end_group


def start_program(command, env, workdir, stderr_path):
    """The program in a session of its own, its stderr into stderr_path."""
    with open(stderr_path, "wb") as stderr:
        return subprocess.Popen(command, env=env, cwd=workdir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True,
                                preexec_fn=die_with_parent)


def exit_status(process, limit, after):
    """The program's exit status; Failure when it still runs `limit` s on, `after` something."""
    try:
        return process.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still ran {limit:.0f} s after {after}") from None


def tear_down(process, display, workdir):
    """Ends the program and the display a case started, and removes its folder."""
    if process is not None:
        end_group(process)
    if display is not None:
        display.close()
    shutil.rmtree(workdir, ignore_errors=True)


def expect_one_line(text, prefix, status, wanted_status, naming=""):
    """Failure unless the program ended with `wanted_status` and said on stderr one line
    that starts with `prefix`, goes on with a reason and names `naming`."""
    lines = text.splitlines()
    problems = []
    if status != wanted_status:
        problems.append(f"exit status {status}, not {wanted_status}")
    if len(lines) != 1 or not text.endswith("\n"):
        problems.append(f"{len(lines)} lines on stderr, not one")
    elif not lines[0].startswith(prefix) or not lines[0][len(prefix):].strip():
        problems.append("the line is not the prefix followed by a reason")
    elif naming not in lines[0]:
        problems.append(f"the line does not name {naming}")
    if problems:
        raise Failure("; ".join(problems) + "\nstderr:\n" + text)


def run_case(doc, cases, main):
    """main(PROGRAM, CASE) from the command line PROGRAM CASE, through the
    tests' runner; returns the test's exit status."""
    arguments = command_line(doc, cases, program="first")
    return run(arguments.scenario, None, lambda _: main(arguments.program, arguments.scenario))
