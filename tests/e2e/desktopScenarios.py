"""The digitshifter window under a real window manager (mutter, X11) with a
second window beside it: the click that activates the window acts, and the
focus ring shows only while the window is active.

Usage: python3 -m tests.e2e.desktopScenarios --program PATH SCENARIO
"""

import sys

from tests.e2e.windowDriver import DEFAULT_TIMEOUT, Desktop, Session
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run
from tests.e2e.windowManager import origin
from tests.e2e.windowSteps import X_PLACEHOLDER, focus_ring, find, screen, then_finish

RESULT_4 = "Smallest 4-parasitic number: 102564"

# One click each, with the other window active before it; what the window
# must show after it (and the typing right after it, if any). Each step
# differs on screen from the one before, so no wait is met by the old state.
# The N entry's second click lands right of its text: the caret goes to the
# end, so "2" follows the "4" (not replacing it, as a selection would).
ONE_CLICK_STEPS = (
    ("the N entry", "4", screen(n_entry="4")),
    ("Change Y", "", screen("No Errors", n="4", n_entry="4")),
    ("the X entry", "3", screen("No Errors", n="4", x_entry="3", n_entry="4")),
    ("Change X", "", screen("No Errors", x="3", n="4", x_entry="3", n_entry="4")),
    ("the N entry", "2", screen("No Errors", x="3", n="4", x_entry="3", n_entry="42")),
    ("Run", "", screen("No Errors related to calculations", x="3", n="4", x_entry="3", n_entry="42",
                       result=RESULT_4)),
)


def target_of(session, what):
    """Where to click for a step: an entry left of its button, or a button."""
    entries = {"the X entry": "Change X", "the N entry": "Change Y"}
    if what in entries:
        return session.entry_of(entries[what])
    return session.locate(what).center


def activate_other_by_click(session):
    """A click into the other window: the pointer leaves ours for it. The
    point is put on the screen, as xdotool's --window misplaces a framed
    window (see Session.pointer_move)."""
    manager = session.window_manager
    left, top = origin(session.env(), DEFAULT_TIMEOUT, manager.other)
    session.xdotool("mousemove", str(left + 20), str(top + 20), "click", "1")
    manager.wait_until_active(manager.other, "the other window")


def one_click(session, resting):
    """Every step is one click while the other window is active. Moved: the
    other window is clicked, then the pointer moves to ours and clicks.
    Resting: the pointer is already on the spot when the other window takes
    the keyboard (as one does that raises itself), and clicks without moving."""
    manager = session.window_manager
    session.wait_for_lines(screen())
    for step, (what, typed, expected) in enumerate(ONE_CLICK_STEPS, 1):
        # Read while ours is active and settled: positions do not move after.
        x, y = target_of(session, what)
        if resting:
            session.move_pointer(x, y)
            session.xdotool("windowactivate", "--sync", manager.other)
            manager.wait_until_active(manager.other, "the other window")
            session.click_here()
        else:
            activate_other_by_click(session)
            session.click_at(x, y)
        session.type_text(typed)
        try:
            manager.wait_until_active(session.window, "the program's window")
            session.wait_for_lines(expected)
        except Failure as failure:
            raise Failure(f"step {step}, one click on {what}" + (f' and "{typed}" typed' if typed else "")
                          + f": {failure}") from None


def ring_state(session, shown):
    """Waits until the X entry has a focus ring (shown) or has none."""
    def probe():
        image, lines = session.wait_for_lines(screen())
        try:
            focus_ring(image, find(lines, X_PLACEHOLDER))
            has_ring = True
        except Failure:
            has_ring = False
        if has_ring != shown:
            raise Pending("a focus ring" if has_ring else "no focus ring")
        return True

    try:
        poll(probe, DEFAULT_TIMEOUT)
    except Failure as failure:
        state = "active" if shown else "inactive"
        raise Failure(f"the focus ring in the {state} window: {failure}") from None


def focus_ring_follows_activation(session):
    """The X entry has the focus from the start; its ring shows while the
    window is active, goes when the other window is, comes back with ours."""
    session.park_pointer()
    ring_state(session, True)
    activate_other_by_click(session)
    ring_state(session, False)
    # A click on a label: it activates the window and moves no focus.
    session.click_at(*session.locate("Current Values").center)
    session.window_manager.wait_until_active(session.window, "the program's window")
    session.park_pointer()
    ring_state(session, True)


SCENARIOS = {
    "oneClickMoved": lambda session: one_click(session, resting=False),
    "oneClickResting": lambda session: one_click(session, resting=True),
    "focusRing": focus_ring_follows_activation,
}


def main():
    arguments = command_line(__doc__, SCENARIOS)
    return run(f"desktop-{arguments.scenario}",
               lambda evidence: Session(arguments.program, evidence=evidence, desktop=Desktop(window_manager=True)),
               then_finish(SCENARIOS[arguments.scenario]))


if __name__ == "__main__":
    sys.exit(main())
