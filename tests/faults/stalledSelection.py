"""Pastes into the real window from a selection owner that stalls, and the
clipboard handed at exit to a clipboard manager that stalls; the owner is
selectionOwner (selectionOwner.c), and all input goes in through xdotool.
While a paste waits the window goes on drawing and taking keys, none lost,
and uses next to no CPU; the text goes in at the caret when it comes, and is
dropped when the owner ends or has not answered within 5 s. A close ends the
program within a second, with status 0.

usage: python3 -m tests.faults.stalledSelection --program DIGITSHIFTER --owner SELECTIONOWNER CASE
"""

import contextlib
import os
import subprocess
import sys
import time
from dataclasses import dataclass

from tests.e2e.windowDriver import DEFAULT_TIMEOUT, HOLD, Session
from tests.e2e.windowSteps import click_menu_item, screen
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run
from tests.support.xserver import Daemon

# What the program promises.
PASTE_GIVE_UP = 5.0
EXIT_PROMISE = 1.0
# Measured from before the close is sent to the exit seen by polling: the
# tool's start, a key's hold and the polling itself come on top.
EXIT_LIMIT = EXIT_PROMISE + 0.5
# Keys typed after the paste must show before the paste could have been given
# up: a window frozen until then fails.
KEYS_SHOWN_LIMIT = PASTE_GIVE_UP - 1.0
# A waiting program sleeps. Drawing the typed keys and the caret's blinks
# take a little CPU; a loop that spins takes a whole core.
IDLE_SECONDS = 2.0
IDLE_CPU_SHARE = 0.1
# Closing takes some 0.05 s of CPU; waiting for a clipboard manager by
# spinning would take all of the wait.
CLOSE_CPU = 0.25
# What a waiting program may do wrong (put in a text that came too late)
# shows within this after the owner's last word or the give-up.
SETTLE = 1.0

TYPED_WHILE_WAITING = "12"
PASTED_AFTERWARDS = "5"
TYPED_LAST = "78"
# Long enough to be sent in many INCR pieces; digits, as the entry takes.
LONG_TEXT = "9876543210" * 38
# Lines of selectionOwner's that end a paste's wait.
TEXT_SENT = ("sent UTF8_STRING", "sent STRING")
ANY_ANSWER = ("sent ",)


@dataclass(frozen=True)
class Case:
    selection: str
    mode: str  # selectionOwner's MODE
    offered: str = ""
    paste: str = "ctrl+v"  # a key of PASTES
    arrives: str = ""  # what the paste puts in; "" when it is dropped
    # The owner's lines (their starts) after which the paste can change no
    # more; none: it is settled once given up.
    settled_by: tuple = ()
    close: str = "request"  # a key of CLOSES
    close_while_waiting: bool = False
    # An owner (mode, text) that takes the selection while the first paste
    # waits, and a second paste from it, which replaces the first.
    replaced_by: tuple = ()


CASES = {
    "silentClipboard": Case("CLIPBOARD", "silent"),
    "silentClipboardMenu": Case("CLIPBOARD", "silent", paste="menu", close="ctrl+q"),
    "silentPrimary": Case("PRIMARY", "silent", paste="middle"),
    "closeWhileWaiting": Case("CLIPBOARD", "silent", close="ctrl+q", close_while_waiting=True),
    "ownerExits": Case("CLIPBOARD", "exit=2", settled_by=("exiting",)),
    "slowAnswer": Case("CLIPBOARD", "after=2", "456", arrives="456", settled_by=TEXT_SENT),
    # Past the give-up: the answer must be dropped.
    "lateAnswer": Case("CLIPBOARD", "after=7", "456", settled_by=ANY_ANSWER, close="ctrl+q"),
    # About 1.2 s of pieces.
    "slowIncr": Case("CLIPBOARD", "incr=16,0.05", LONG_TEXT, arrives=LONG_TEXT, settled_by=TEXT_SENT),
    # The first owner answers well within the give-up, but after the second paste.
    "replacedPaste": Case("CLIPBOARD", "after=3", "99", replaced_by=("after=0", "45"), arrives="45",
                          settled_by=ANY_ANSWER),
    # No paste: the program holds the clipboard as its window closes.
    "silentManagerAtExit": Case("CLIPBOARD_MANAGER", "silent", paste="", close="ctrl+q"),
}


class Owner(Daemon):
    """selectionOwner holding one selection, its lines kept in a log."""

    count = 0

    def __init__(self, session, program, selection, mode, text):
        Owner.count += 1
        super().__init__(session.workdir, f"owner{Owner.count}.log", f"selectionOwner {selection} {mode}",
                         [program, selection, mode, text], DEFAULT_TIMEOUT, session.env(),
                         ready=lambda owner: f"owning {selection}" in owner.lines())

    def lines(self):
        return self.said().splitlines()

    def said_one_of(self, starts):
        return any(line.startswith(starts) for line in self.lines())

    def wait_for(self, starts, timeout=DEFAULT_TIMEOUT):
        try:
            poll(lambda: True if self.said_one_of(starts) else None, timeout=timeout)
        except Failure:
            raise Failure(f"the owner never said {' or '.join(starts)}; it said:\n" + self.said()) from None


def cpu_seconds(pid):
    """User and system time of a process, all its threads (proc(5))."""
    with open(f"/proc/{pid}/stat", "rb") as file:
        fields = file.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# ---------------------------------------------------------------- pasting


def paste_by_keys(session, owner):
    session.key("ctrl+v")


def paste_by_menu(session, owner):
    session.right_click_at(*session.entry_of("Change X"))
    # Once "Cut" reads, the menu is open; opening it must ask the owner nothing.
    try:
        session.locate("Cut")
    except Failure as failure:
        raise Failure(f"the entry menu did not open: {failure}") from None
    if owner is not None and owner.said_one_of(("request",)):
        raise Failure("opening the entry menu asked the owner for the text:\n" + owner.said())
    click_menu_item(session, "Paste")


def paste_by_middle_click(session, owner):
    x, y = session.entry_of("Change X")
    session.xdotool(*session.pointer_move(x, y), "mousedown", "2", "sleep", str(HOLD), "mouseup", "2")


PASTES = {"ctrl+v": paste_by_keys, "menu": paste_by_menu, "middle": paste_by_middle_click}
XCLIP_SELECTIONS = {"ctrl+v": "clipboard", "menu": "clipboard", "middle": "primary"}


def offer_elsewhere(session, paste, text):
    """Another program (xclip) takes the selection the paste reads, with text."""
    subprocess.run(["xclip", "-selection", XCLIP_SELECTIONS[paste], "-i"], input=text.encode(), env=session.env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=DEFAULT_TIMEOUT)


# ---------------------------------------------------------------- reading


def entry_box(session):
    """The X entry's box: left of its button, a little taller than the text."""
    button = session.locate("Change X")
    return (0, button.top - 2, button.left - 4, button.bottom + 2)


def entry_text(session):
    """The X entry's whole text, copied out with the program's own Ctrl+C
    (the entry shows only what fits), or None if the clipboard could not be
    read; End then leaves the caret at the end with nothing selected."""
    session.key("ctrl+a")
    session.key("ctrl+c")
    try:
        # Short: until the program has taken the clipboard, a silent owner may still hold it.
        read = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=session.env(), capture_output=True,
                              timeout=3)
        text = read.stdout.decode() if read.returncode == 0 else None
    except subprocess.TimeoutExpired:
        text = None
    session.key("End")
    return text


def wait_for_entry(session, expected, what):
    seen = []

    def probe():
        seen[:] = [entry_text(session)]
        if seen[0] != expected:
            raise Pending(repr(seen[0]))
        return True

    try:
        poll(probe, timeout=DEFAULT_TIMEOUT)
    except Failure:
        held = "no text that Ctrl+C could copy" if seen[0] is None else repr(seen[0])
        raise Failure(f"{what}: the X entry holds {held}, not {expected!r}") from None


def keys_shown(session, box, owner, case, deadline):
    """The keys typed while the paste waits show in the entry before the
    deadline. Once a text has come, where they went shows in the entry's
    text instead: before the text, if they were taken while it waited."""
    seen = []

    def probe():
        if case.arrives and owner.said_one_of(case.settled_by):
            return "after the text came"
        seen[:] = [session.read_digits(session.screenshot(), box)]
        if seen[0].startswith(TYPED_WHILE_WAITING):
            return "seen"
        raise Pending(f'the entry reads "{seen[0]}"')

    try:
        return poll(probe, timeout=max(0.0, deadline - time.monotonic()))
    except Failure:
        raise Failure(f'"{TYPED_WHILE_WAITING}", typed while the paste waited, did not show within '
                      f'{KEYS_SHOWN_LIMIT:.0f} s of the paste: the entry reads "{seen[0] if seen else ""}"') from None


# ---------------------------------------------------------------- closing


def close_by_request(session):
    session.request_close()


def close_by_keys(session):
    session.key("ctrl+q")


CLOSES = {"request": close_by_request, "ctrl+q": close_by_keys}


def close_and_check(session, how):
    """Closes the window; the program must end in time, with status 0.
    Returns the seconds it took and the CPU time it used meanwhile."""
    cpu_before = cpu_seconds(session.process.pid)
    started = time.monotonic()
    CLOSES[how](session)
    # A closed window leaves no picture to keep; trying would wait on it.
    session.evidence = None
    pid = session.process.pid

    def ended():
        # wait4 rather than Popen.wait: the CPU time of a process that has ended.
        found, status, usage = os.wait4(pid, os.WNOHANG)
        return (status, usage) if found else None

    try:
        status, usage = poll(ended, EXIT_LIMIT, interval=0.01)
    except Failure:
        raise Failure(f"the program still ran {EXIT_LIMIT} s after its window was closed ({how})") from None
    took = time.monotonic() - started
    session.process.returncode = os.waitstatus_to_exitcode(status)
    if session.process.returncode != 0:
        raise Failure(f"the program ended with status {session.process.returncode}:\n" + session.said())
    used = usage.ru_utime + usage.ru_stime - cpu_before
    if used > CLOSE_CPU:
        raise Failure(f"closing took {used:.2f} s of CPU in {took:.2f} s")
    return took, used


# ---------------------------------------------------------------- the cases


def paste_while_stalled(session, case, owner_program, stack):
    box = entry_box(session)
    owner = stack.enter_context(Owner(session, owner_program, case.selection, case.mode, case.offered))
    session.click_entry_of("Change X")
    PASTES[case.paste](session, owner)
    asked = time.monotonic()
    session.type_text(TYPED_WHILE_WAITING)
    typed = time.monotonic()
    cpu_before = cpu_seconds(session.process.pid)
    if case.settled_by and owner.said_one_of(case.settled_by):
        raise Failure("the owner was done before the keys were typed; the case proves nothing:\n" + owner.said())
    if case.replaced_by:
        mode, text = case.replaced_by
        stack.enter_context(Owner(session, owner_program, case.selection, mode, text))
        PASTES[case.paste](session, None)
    keys = keys_shown(session, box, owner, case, asked + KEYS_SHOWN_LIMIT)
    time.sleep(max(0.0, typed + IDLE_SECONDS - time.monotonic()))
    waited = time.monotonic() - typed
    used = cpu_seconds(session.process.pid) - cpu_before
    if used > IDLE_CPU_SHARE * waited:
        raise Failure(f"while the paste waited the program used {used:.2f} s of CPU in {waited:.1f} s")
    report = [f"keys while waiting: {keys}", f"CPU while waiting: {used:.2f} s in {waited:.1f} s"]

    if case.close_while_waiting:
        if owner.said_one_of(("sent", "exiting")):
            raise Failure("the owner answered before the close; the case proves nothing:\n" + owner.said())
    else:
        if case.settled_by:
            owner.wait_for(case.settled_by)
        else:
            time.sleep(max(0.0, asked + PASTE_GIVE_UP - time.monotonic()))
        time.sleep(SETTLE)
        typed_first = TYPED_WHILE_WAITING + case.arrives
        wait_for_entry(session, typed_first, "once the paste was settled")
        # The paste that waited must not hold up the next one.
        offer_elsewhere(session, case.paste, PASTED_AFTERWARDS)
        PASTES[case.paste](session, None)
        wait_for_entry(session, typed_first + PASTED_AFTERWARDS, "after a paste from a prompt owner")
        session.type_text(TYPED_LAST)
        wait_for_entry(session, typed_first + PASTED_AFTERWARDS + TYPED_LAST, "at the end")
    took, cpu = close_and_check(session, case.close)
    return report + [f"closed ({case.close}) in {took:.2f} s, {cpu:.2f} s of CPU"]


def handover_at_exit(session, case, owner_program, stack):
    session.click_entry_of("Change X")
    session.type_text("55")
    # Copied within the program, so the program holds the clipboard as it closes.
    wait_for_entry(session, "55", "copied in the program")
    manager = stack.enter_context(Owner(session, owner_program, case.selection, case.mode, case.offered))
    took, cpu = close_and_check(session, case.close)
    # It offered the text, and gave up waiting in time.
    if not manager.said_one_of(("request SAVE_TARGETS",)):
        raise Failure("the program never offered its clipboard to the manager:\n" + manager.said())
    return [f"closed ({case.close}) in {took:.2f} s, {cpu:.2f} s of CPU"]


def check_case(session, name, owner_program):
    case = CASES[name]
    act = paste_while_stalled if case.paste else handover_at_exit
    session.wait_for_lines(screen())
    with contextlib.ExitStack() as stack:
        report = act(session, case, owner_program, stack)
    said = session.said()
    print(f"{name}: " + "; ".join(report) + (f"\nthe program said:\n{said}" if said else ""))


def main():
    arguments = command_line(__doc__, CASES, lambda parser: parser.add_argument("--owner", required=True))
    owner_program = os.path.abspath(arguments.owner)
    return run(f"stalledSelection-{arguments.scenario}",
               lambda evidence: Session(arguments.program, evidence=evidence),
               lambda session: check_case(session, arguments.scenario, owner_program))


if __name__ == "__main__":
    sys.exit(main())
