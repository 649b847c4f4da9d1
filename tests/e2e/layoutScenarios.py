"""Shortcuts under other keyboard layouts: matched by the letter the layout
puts on a key, and by the key's place where it has no Latin letter. The keys
are pressed as a user of that layout presses them: xdotool sends a keysym on
whichever key carries it in the active layout, so ctrl+z is the key where a
French keyboard shows Z, and on a Russian one the shortcut is sent as its
Cyrillic letter on the key where US has the Latin one (ctrl+Cyrillic_es for
Ctrl+C). The layout is set once the window shows, so that a change while the
program runs is what counts, except where a layout is set before the start.

Ctrl+Q and Ctrl+W close the window, by the layout's letters too, and dead keys
compose. A keyboard mapped anew while the program runs (xmodmap, as remote
desktops and input tools map theirs) is read by what its keys now are.

Usage: python3 -m tests.e2e.layoutScenarios --program PATH SCENARIO LAYOUT
"""

import sys
from dataclasses import dataclass

from tests.e2e.windowDriver import Desktop, Session
from tests.e2e.windowSteps import EXIT_SECONDS, finish, screen, wait_for_selection
from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run

LATIN = {"all": "ctrl+a", "undo": "ctrl+z", "redo": "ctrl+shift+z", "copy": "ctrl+c", "paste": "ctrl+v",
         "quit": "ctrl+q", "close": "ctrl+w"}
# The Cyrillic letters on the keys where US has A, Z, C, V, Q and W.
RUSSIAN = {"all": "ctrl+Cyrillic_ef", "undo": "ctrl+Cyrillic_ya", "redo": "ctrl+shift+Cyrillic_ya",
           "copy": "ctrl+Cyrillic_es", "paste": "ctrl+Cyrillic_em", "quit": "ctrl+Cyrillic_shorti",
           "close": "ctrl+Cyrillic_tse"}


@dataclass(frozen=True)
class Layout:
    setxkbmap: tuple
    keys: dict
    before_start: bool = False


LAYOUTS = {
    "us": Layout(("us",), LATIN),
    "fr": Layout(("fr",), LATIN),
    "de": Layout(("de",), LATIN, before_start=True),
    "dvorak": Layout(("us", "-variant", "dvorak"), LATIN),
    "ru": Layout(("ru",), RUSSIAN),
}

RESULT_4 = "Smallest 4-parasitic number: 102564"


def switch_to(session, layout):
    session.wait_for_lines(screen())
    if not layout.before_start:
        session.run("setxkbmap", *layout.setxkbmap)


def wait_for_clipboard(session, expected):
    wait_for_selection(session, expected, "after the shortcut")


def shortcuts(session, layout):
    """Select all, undo, paste and copy, each by its shortcut, in the X entry
    (editing from the start), the N entry and on the result."""
    switch_to(session, layout)
    keys = layout.keys
    steps = (
        ("typing", lambda: session.type_text("12"), screen(x_entry="12")),
        ("select all, then typing", lambda: (session.key(keys["all"]), session.type_text("5")), screen(x_entry="5")),
        ("typing", lambda: session.type_text("7"), screen(x_entry="57")),
        ("undo", lambda: session.key(keys["undo"]), screen(x_entry="5")),
        ("Enter", lambda: session.key("Return"), screen("No Errors", x="5", x_entry="5")),
        ("paste into the N entry", lambda: (session.set_clipboard("4"), session.key("Tab"), session.key("Tab"),
                                            session.key(keys["paste"])),
         screen("No Errors", x="5", x_entry="5", n_entry="4")),
        ("Enter, then Run", lambda: (session.key("Return"), session.key("Tab"), session.key("Tab"),
                                     session.key("Return")),
         screen("No Errors related to calculations", x="5", n="4", x_entry="5", n_entry="4", result=RESULT_4)),
    )
    run_steps(session, steps)
    # "Run" has the focus, no entry is editing: the shortcut copies the answer.
    session.set_clipboard("untouched")
    session.key(keys["copy"])
    try:
        wait_for_clipboard(session, "102564")
    except Failure as failure:
        raise Failure(f"copy ({keys['copy']}): {failure}") from None


def redo(session, layout):
    """Ctrl+Shift+Z takes back an undo, as Ctrl+Y does."""
    switch_to(session, layout)
    keys = layout.keys
    run_steps(session, (
        ("typing", lambda: session.type_text("12"), screen(x_entry="12")),
        ("undo", lambda: session.key(keys["undo"]), screen(x_entry="1")),
        ("redo", lambda: session.key(keys["redo"]), screen(x_entry="12")),
    ))


def dead_keys(session, layout):
    """A dead key composes with the letter after it, through the X input
    method, and the keys around them go in as typed: 1, ´ e, ^ a, 2 is 1éâ2.
    The text is read back from the clipboard: OCR reads no accents."""
    switch_to(session, layout)
    for key in ("1", "dead_acute", "e", "dead_circumflex", "a", "2"):
        session.key(key)
    session.key(layout.keys["all"])
    session.set_clipboard("untouched")
    session.key(layout.keys["copy"])
    try:
        wait_for_clipboard(session, "1éâ2")
    except Failure as failure:
        raise Failure(f"dead keys: {failure}") from None


def closing_key(name):
    def close_by_key(session, layout):
        """The key ends the program as the title bar's close button does,
        also from an entry in editing."""
        switch_to(session, layout)
        run_steps(session, (("typing", lambda: session.type_text("12"), screen(x_entry="12")),))
        session.key(layout.keys[name])
        status = session.wait_for_exit(EXIT_SECONDS)
        if status != 0:
            raise Failure(f"{layout.keys[name]} ended the program with status {status}")
        if session.said():
            raise Failure(f"{layout.keys[name]} made the program say: {session.said()}")
    return close_by_key


def run_steps(session, steps):
    for what, act, expected in steps:
        act()
        try:
            session.wait_for_lines(expected)
        except Failure as failure:
            raise Failure(f"{what}: {failure}") from None


def remapped(session, layout):
    """Where US has Escape the key now types 1, and where it has 1 the key
    is Escape: typed 1000 goes in whole (read by the key's place, the first
    1 was an Escape that took back the entry), and Escape on its new key
    takes back what was typed."""
    switch_to(session, layout)
    session.run("xmodmap", "-e", "keycode 9 = 1 exclam", "-e", "keycode 10 = Escape")
    session.click_entry_of("Change X")
    session.type_text("1000")
    session.wait_for_lines(screen(x_entry="1000"))
    session.key("Escape")
    session.wait_for_lines(screen())
    session.click_entry_of("Change X")
    session.type_text("10")
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x="10", x_entry="10"))


SCENARIOS = {"shortcuts": shortcuts, "remapped": remapped, "redo": redo, "deadKeys": dead_keys, "quit": closing_key("quit"),
             "close": closing_key("close")}
# These end the program themselves.
CLOSING = {"quit", "close"}


def main():
    arguments = command_line(__doc__, SCENARIOS,
                             lambda parser: parser.add_argument("layout", choices=sorted(LAYOUTS)))
    layout = LAYOUTS[arguments.layout]
    desktop = Desktop(keyboard_layout=layout.setxkbmap if layout.before_start else ())
    scenario = SCENARIOS[arguments.scenario]

    def act(session):
        scenario(session, layout)
        if arguments.scenario not in CLOSING:
            finish(session)

    return run(f"layout-{arguments.scenario}-{arguments.layout}",
               lambda evidence: Session(arguments.program, evidence=evidence, desktop=desktop), act)


if __name__ == "__main__":
    sys.exit(main())
