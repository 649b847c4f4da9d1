"""Scenarios of the entries' desktop habits, on the real window in its own
Xvfb: a pasted text of several lines gives its first line only, Ctrl+Shift+Z
redoes, the keypad's navigation keys work with NumLock off, selected text
becomes the PRIMARY selection, which a middle click pastes, and each entry
has a menu of Cut, Copy, Paste, Delete and Select All, opened by a right
click, the Menu key or Shift+F10 and closed by Escape or a click elsewhere;
a shortcut typed ahead whose Ctrl is let go before its letter still acts;
Ctrl+C and Ctrl+X with nothing selected leave the clipboard and the text as
they were; and a pasted text of 100,000 characters shows.

usage: python3 -m tests.e2e.entryScenarios --program DIGITSHIFTER SCENARIO
"""

import subprocess
import sys
import time

from tests.e2e.windowDriver import DEFAULT_TIMEOUT, Session
from tests.support.polling import Failure, poll
from tests.support.scenarioRunner import command_line, run
from tests.e2e.windowSteps import click_menu_item, screen, set_value, then_finish


def take_x(session, typed_keys, expected):
    """Types into the X entry as `typed_keys` says, takes it with Enter and
    expects the X line and the entry to read `expected`."""
    session.wait_for_lines(screen())
    session.click_entry_of("Change X")
    for kind, value in typed_keys:
        session.type_text(value) if kind == "type" else session.key(value)
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x=expected, x_entry=expected))


def multi_line_paste(session):
    # Every line break kind; each paste replaces what the entry holds.
    for pasted in ("12\n34", "56\r\n78", "\n90\n"):
        session.set_clipboard(pasted)
        session.click_entry_of("Change X")
        session.key("ctrl+a")
        session.key("ctrl+v")
        session.key("Return")
        first = pasted.strip().splitlines()[0]
        session.wait_for_lines(screen("No Errors", x=first, x_entry=first))


def redo(session):
    take_x(session, [("type", "5"), ("key", "ctrl+z"), ("key", "ctrl+shift+z"), ("type", "7")], "57")


def keypad_keys(session):
    # NumLock is off on a new X server: the keypad moves the caret and deletes.
    take_x(session, [("type", "123"), ("key", "KP_Home"), ("type", "9"), ("key", "KP_Right"),
                     ("key", "KP_Delete"), ("key", "KP_End"), ("type", "0"), ("key", "KP_Left"),
                     ("key", "KP_Left"), ("type", "4")], "91430")


def primary(session, text=None):
    args = ["xclip", "-selection", "primary"] + (["-i"] if text is not None else ["-o"])
    # xclip -i stays to hand the text out, and complains when the X server goes.
    quiet = {} if text is None else {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    done = subprocess.run(args, input=text.encode() if text is not None else None, env=session.env(),
                          capture_output=text is None, timeout=DEFAULT_TIMEOUT, **quiet)
    return done.stdout.decode() if text is None and done.returncode == 0 else None


def primary_selection(session):
    session.wait_for_lines(screen())
    session.click_entry_of("Change X")
    session.type_text("777")
    session.key("ctrl+a")

    def selected():
        held = primary(session)
        return True if held == "777" else None

    try:
        poll(selected, timeout=10)
    except Failure:
        raise Failure(f"selecting the text made the PRIMARY selection {primary(session)!r}, not '777'") from None

    # What another program selected goes where the middle button is pressed.
    primary(session, "31\n2")
    x, y = session.entry_of("Change Y")
    session.xdotool("mousemove", "--window", session.window, str(round(x)), str(round(y)),
                    "click", "2")
    # The paste is asynchronous: Return goes in once its first line is there.
    session.wait_for_lines(screen(x_entry="777", n_entry="31"))
    session.key("Return")
    session.wait_for_lines(screen("No Errors", n="31", x_entry="777", n_entry="31"))


def open_menu_by_click(session):
    session.right_click_at(*session.entry_of("Change X"))


# Each case starts with "123" typed into the X entry and all of it selected
# (unless it says otherwise), acts on the menu, then types "9" and takes the
# entry with Enter: (name, clipboard before, steps, X afterwards, clipboard afterwards).
MENU_CASES = [
    ("cut by click", "", [("menu", "click"), ("item", "Cut")], "9", "123"),
    ("copy by click", "", [("menu", "click"), ("item", "Copy"), ("key", "End")], "1239", "123"),
    ("paste over the selection", "45", [("menu", "click"), ("item", "Paste")], "459", "45"),
    # Nothing selected: the first item that acts is Paste, and it pastes at the caret.
    ("paste at the caret", "45", [("key", "End"), ("key", "Left"), ("key", "Menu"), ("key", "Return")],
     "124593", "45"),
    ("delete by keys", "45", [("key", "Menu"), ("key", "Down"), ("key", "Down"), ("key", "Down"),
                             ("key", "Return")], "9", "45"),
    ("select all by Shift+F10", "", [("key", "End"), ("key", "shift+F10"), ("key", "End"),
                                     ("key", "Return")], "9", ""),
    ("Escape closes it", "", [("key", "Menu"), ("key", "Escape"), ("key", "End")], "1239", ""),
    ("a click elsewhere closes it", "", [("menu", "click"), ("click", "Current Values"),
                                         ("click_entry", "Change X"), ("key", "End")], "1239", ""),
]


def entry_menus(session):
    session.wait_for_lines(screen())
    for name, clipboard_before, steps, expected, clipboard_after in MENU_CASES:
        session.set_clipboard(clipboard_before or " ")
        if not clipboard_before:
            session.set_clipboard("")
        session.click_entry_of("Change X")
        session.key("ctrl+a")
        session.type_text("123")
        session.key("ctrl+a")
        for kind, value in steps:
            if kind == "menu":
                open_menu_by_click(session)
            elif kind == "item":
                click_menu_item(session, value)
            elif kind == "click":
                session.click(value)
            elif kind == "click_entry":
                session.click_entry_of(value)
            else:
                session.key(value)
            time.sleep(0.2)
        session.type_text("9")
        enter_and_check(session, name, expected, clipboard_after)


def enter_and_check(session, name, expected, clipboard_after):
    """Enter sets X from the entry; the window must show `expected` there, and
    the clipboard hold `clipboard_after` (unless that is empty)."""
    session.key("Return")
    try:
        session.wait_for_lines(screen("No Errors", x=expected, x_entry=expected))
    except Failure as failure:
        raise Failure(f"{name}: {failure}") from None
    if clipboard_after and session.clipboard() != clipboard_after:
        raise Failure(f"{name}: the clipboard holds {session.clipboard()!r}, not {clipboard_after!r}")


# Each case types into the X entry, then keys, then one digit more and Enter,
# with "untouched" on the clipboard first: (name, typed, keys, X afterwards,
# clipboard afterwards). No two cases in a row end alike, so each waits for its own.
CUT_COPY_CASES = [
    ("Ctrl+C with nothing selected", "123", ["ctrl+c"], "1234", "untouched"),
    ("Ctrl+X with nothing selected", "567", ["ctrl+x"], "5674", "untouched"),
    ("Ctrl+X with a selection", "123", ["shift+Left", "ctrl+x"], "124", "3"),
]


def cut_copy_selection(session):
    session.wait_for_lines(screen())
    for name, typed, keys, expected, clipboard_after in CUT_COPY_CASES:
        session.set_clipboard("untouched")
        session.click_entry_of("Change X")
        session.key("ctrl+a")
        session.type_text(typed)
        for key in keys:
            session.key(key)
        # Typed after the keys, so once it shows, the keys have been taken.
        session.type_text("4")
        enter_and_check(session, name, expected, clipboard_after)


def long_paste(session):
    # 100,000 characters need some 400,000 vertices, far past 16-bit indices.
    session.wait_for_lines(screen())
    session.set_clipboard("1234567890" * 10_000)
    session.click_entry_of("Change X")
    session.key("ctrl+v")
    button = session.locate("Change X")

    def sevens_shown():
        # The entry shows the text's end, the caret after it; read with digits only.
        box = (0, button.top - 2, button.left - 4, button.bottom + 2)
        read = session.read_digits(session.settled_screenshot(), box)
        return True if len(read) >= 8 and read.endswith("7890") else None

    try:
        poll(sevens_shown, timeout=20)
    except Failure:
        raise Failure("the entry shows nothing of a pasted text of 100,000 characters") from None
    # Far out of range: refused, so the text did reach the entry whole.
    session.key("Return")
    session.wait_for_lines(["Not a number"], prefix_only=True)


def ctrl_let_go_first(session):
    # Ctrl is held first; then C's press, Ctrl's release and C's release reach
    # the window together.
    set_value(session, "Change Y", "4")
    session.click("Run")
    session.wait_for_lines(screen("No Errors related to calculations", n="4", n_entry="4",
                                  result="Smallest 4-parasitic number: 102564"))
    session.key("shift+Tab")  # from Run to "Change Y": entries keep Ctrl+C for themselves
    session.set_clipboard("untouched")
    session.xdotool("keydown", "ctrl")
    time.sleep(0.3)
    with session.stopped():
        session.xdotool("keydown", "c", "keyup", "ctrl", "keyup", "c")

    def copied():
        return True if session.clipboard() == "102564" else None

    try:
        poll(copied, timeout=10)
    except Failure:
        raise Failure(f"Ctrl+C typed ahead left the clipboard at {session.clipboard()!r}") from None


SCENARIOS = {
    "ctrlLetGoFirst": ctrl_let_go_first,
    "cutCopySelection": cut_copy_selection,
    "longPaste": long_paste,
    "entryMenus": entry_menus,
    "multiLinePaste": multi_line_paste,
    "redo": redo,
    "keypadKeys": keypad_keys,
    "primarySelection": primary_selection,
}


def main():
    arguments = command_line(__doc__, SCENARIOS)
    return run(f"entry-{arguments.scenario}", lambda evidence: Session(arguments.program, evidence=evidence),
               then_finish(SCENARIOS[arguments.scenario]))


if __name__ == "__main__":
    sys.exit(main())
