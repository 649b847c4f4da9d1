"""What the window shows and the steps a person takes in it, shared by the
scenario files of the real window on X11, on Wayland and in the fault tests:
its lines top to bottom (screen), setting a value, a request run, closing the
window as a window manager would, and the scenarios that use the window only
through keys, clicks, screenshots and the clipboard (INPUT_SCENARIOS), which
run on X11 and on Wayland alike.
"""

import os
import re
import time

from tests.e2e.contrast import ratio
from tests.e2e.windowDriver import TITLE
from tests.support.polling import Failure, poll

HINTS = ("The X Value is where the calculation should start",
         "Leave it empty if you want it to start from 1")
X_PLACEHOLDER = "Input X value here"
N_PLACEHOLDER = "Input N entry here"
# How long the program may take to end once its window is closed.
EXIT_SECONDS = 3


def screen(message="Errors will appear here", x="1", n="1", x_entry="", n_entry="",
           result="Result will appear here"):
    """The window's lines, top to bottom; an empty entry shows its placeholder."""
    return [message, "Current Values", f"X: {x}", f"N: {n}", *HINTS,
            f"{x_entry or X_PLACEHOLDER} Change X", f"{n_entry or N_PLACEHOLDER} Change Y",
            "Run", result]


def texts(lines):
    return [line.text for line in lines]


def set_value(session, caption, text):
    session.replace_entry_text(caption, text)
    session.click(caption)


def first_screen(session):
    title = session.title()
    if title != TITLE:
        raise Failure(f'the window is titled "{title}"')

    def spacer_opens_a_gap(image, lines):
        # Even at its natural size the spacer is an element of its own, so it
        # adds one item spacing between "N: 1" and the first hint. None of
        # these lines has a descender: their bottoms are their baselines.
        x_line, n_line, hint = lines[2], lines[3], lines[4]
        step = n_line.bottom - x_line.bottom
        gap = hint.bottom - n_line.bottom
        if gap < step + 2:
            return f"no gap under N: lines {step} px apart, the hint {gap} px under N"
        return None

    session.wait_for_lines(screen(), check=spacer_opens_a_gap)


def one_request(session):
    session.click_entry_of("Change Y")
    session.type_text("4")
    session.click("Change Y")
    session.wait_for_lines(screen("No Errors", n="4", n_entry="4"))
    session.click("Run")
    session.wait_for_lines(screen("No Errors related to calculations", n="4", n_entry="4",
                                  result="Smallest 4-parasitic number: 102564"))


# Entry (by its button), typed text, message. Each differs from the case
# before it on screen, so a wait cannot be met by the previous state.
REFUSALS = (
    ("Change Y", "five", "Not a number"),
    ("Change Y", "0", "Can not be 0"),
    ("Change X", "2e3", "Not a number"),
    ("Change X", "-0", "Can not be 0"),
    # Parsers that stop at the first non-digit would take 1 and 5 here.
    ("Change X", "1,000", "Not a number"),
    ("Change X", "5.0", "Not a number"),
    ("Change X", "", "Not a number"),
)


def refusals(session):
    # Values other than the first ones, so a refused text taken in part shows.
    set_value(session, "Change X", "2")
    session.wait_for_lines(screen("No Errors", x="2", x_entry="2"))
    set_value(session, "Change Y", "3")
    entries = {"Change X": "2", "Change Y": "3"}
    session.wait_for_lines(screen("No Errors", x="2", n="3", x_entry="2", n_entry="3"))

    for caption, text, message in REFUSALS:
        set_value(session, caption, text)
        entries[caption] = text
        try:
            session.wait_for_lines(screen(message, x="2", n="3", x_entry=entries["Change X"],
                                          n_entry=entries["Change Y"]))
        except Failure as failure:
            raise Failure(f'"{text}" in the entry of {caption}: {failure}') from None


def enter_and_tab(session):
    session.click_entry_of("Change X")
    session.type_text("7")
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x="7", x_entry="7"))
    # Enter keeps the focus in the entry; Tab passes "Change X" on the way down.
    session.key("Tab")
    session.key("Tab")
    session.type_text("5")
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x="7", n="5", x_entry="7", n_entry="5"))


def keyboard_only(session):
    # The X entry has the focus from the start; no pointer is used at all.
    session.wait_for_lines(screen())
    session.type_text("5")
    session.key("Tab")
    session.key("space")  # "Change X"
    session.wait_for_lines(screen("No Errors", x="5", x_entry="5"))
    session.key("Tab")
    session.type_text("4")
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x="5", n="4", x_entry="5", n_entry="4"))
    session.key("Tab")
    session.key("Tab")
    session.key("Return")  # "Run"
    session.wait_for_lines(screen("No Errors related to calculations", x="5", n="4", x_entry="5",
                                  n_entry="4", result="Smallest 4-parasitic number: 102564"))
    # Shift+Tab goes back up, around the end: from "Run" to "Change Y".
    session.key("shift+Tab")
    session.key("space")
    session.wait_for_lines(screen("No Errors", x="5", n="4", x_entry="5", n_entry="4",
                                  result="Smallest 4-parasitic number: 102564"))


def typed_ahead_clicks(session):
    # Everything sent while the program is stopped arrives in one go, the
    # click into the entry in the same frame as the keys after it.
    n_entry = session.entry_of("Change Y")
    run = session.locate("Run").center
    with session.stopped():
        session.click_at(*n_entry)
        session.type_text("7")
        session.key("Return")
        session.click_at(*run)
    # The message is wider than the window, so it wraps before the number.
    session.wait_for_lines(screen("No Errors related to calculations", n="7", n_entry="7",
                                  result="Smallest 7-parasitic number:") + ["1014492753623188405797"])


def typed_ahead_keys(session):
    x_entry = session.entry_of("Change X")
    with session.stopped():
        session.click_at(*x_entry)
        session.type_text("27")
        session.key("BackSpace")
        session.key("Return")
        session.key("Tab")
        session.key("Tab")
        session.type_text("4")
        session.key("Return")
        session.key("Tab")
        session.key("Tab")
        session.key("space")
    session.wait_for_lines(screen("No Errors related to calculations", x="2", n="4", x_entry="2",
                                  n_entry="4", result="Smallest 4-parasitic number: 102564"))


SIX_PARASITIC = "1016949152542372881355932203389830508474576271186440677966"


def long_result(session):
    set_value(session, "Change Y", "6")
    head = screen("No Errors related to calculations", n="6", n_entry="6")[:-1]
    session.wait_for_lines(screen("No Errors", n="6", n_entry="6"))
    session.click("Run")

    def whole_number_shown(image, lines):
        tail = lines[len(head):]
        message = " ".join(texts(tail))
        # The message may wrap where it has spaces; the number itself may not.
        if not re.fullmatch(r"Smallest 6-parasitic number: [0-9 ]+", message):
            return f'the result reads "{message}"'
        digit_lines = [line for line in tail if any(word.text.isdigit() for word in line.words)]
        if len(digit_lines) != 1:
            return "the number is broken across lines"
        digits = [word for word in digit_lines[0].words if word.text.isdigit()]
        box = (round(digits[0].left) - 2, digit_lines[0].top - 2,
               round(digits[-1].right) + 2, digit_lines[0].bottom + 2)
        read = session.read_digits(image, box)
        if read != SIX_PARASITIC:
            return f"the number reads {read} ({len(read)} digits)"
        # Tesseract may split a long run of digits; the pixels tell whether a
        # space is really there: wider than any gap but the one in "X: 1".
        x_line = lines[2]
        space = image.widest_gap(round(x_line.left), x_line.top, round(x_line.right), x_line.bottom)
        inner = image.widest_gap(box[0], box[1] + 2, box[2], box[3] - 2)
        if inner >= space:
            return f"a {inner} px gap inside the number, as wide as a space ({space} px)"
        return None

    session.wait_for_lines(head, check=whole_number_shown, prefix_only=True)


def wait_for_selection(session, expected, what, **which):
    """Waits until a paste elsewhere would get expected: the clipboard's, or
    with primary=True (Wayland's session) the PRIMARY selection's."""
    try:
        poll(lambda: True if session.clipboard(**which) == expected else None, timeout=10)
    except Failure:
        raise Failure(f"{what}: the selection holds {session.clipboard(**which)!r}, not {expected!r}") from None


def clipboard(session):
    def wait_for_clipboard(expected, what):
        wait_for_selection(session, expected, what)

    # No result yet: Ctrl+C, away from the entries, leaves the clipboard alone.
    session.wait_for_lines(screen())
    session.set_clipboard("untouched")
    session.key("Tab")
    session.key("ctrl+c")
    time.sleep(1)
    wait_for_clipboard("untouched", "Ctrl+C before any result")

    set_value(session, "Change Y", "6")
    session.click("Run")
    session.wait_for_lines(screen("No Errors related to calculations", n="6", n_entry="6")[:-1],
                           prefix_only=True)
    session.key("ctrl+c")
    wait_for_clipboard(SIX_PARASITIC, "Ctrl+C after the run")

    session.set_clipboard("untouched")
    session.right_click_at(*session.locate("Smallest").center)
    session.click("Copy")
    wait_for_clipboard(SIX_PARASITIC, 'the result line\'s "Copy"')

    # Pasting into an entry takes what another program offers.
    session.set_clipboard("4242")
    session.click_entry_of("Change X")
    session.key("ctrl+a")
    session.key("ctrl+v")
    session.key("Return")
    session.wait_for_lines(screen("No Errors", x="4242", n="6", x_entry="4242", n_entry="6")[:-1],
                           prefix_only=True)


def main_thread_wake_ups(session, seconds):
    """How often the program's UI thread woke up in the coming seconds."""
    status = f"/proc/{session.process.pid}/task/{session.process.pid}/status"

    def switches():
        with open(status) as file:
            return sum(int(line.split()[1]) for line in file
                       if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))

    before = switches()
    time.sleep(seconds)
    return switches() - before


def cpu_share(session, seconds):
    """The share of one core that the program used in the coming seconds."""
    def used():
        with open(f"/proc/{session.process.pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    before = used()
    time.sleep(seconds)
    return (used() - before) / seconds


def idle(session):
    # With a button focused nothing blinks; with the X entry in editing the
    # caret blinks for ten seconds after the last input, then stays lit.
    session.wait_for_lines(screen())
    session.key("Tab")
    time.sleep(1)
    woke = main_thread_wake_ups(session, 3)
    if woke:
        raise Failure(f"the idle window woke {woke} times in 3 s")
    session.key("shift+Tab")
    time.sleep(11)
    woke = main_thread_wake_ups(session, 3)
    if woke:
        raise Failure(f"the idle window with an entry in editing woke {woke} times in 3 s")


def find(lines, phrase):
    box = next((box for box in (line.find(phrase) for line in lines) if box), None)
    if box is None:
        raise Failure(f'no "{phrase}" in {texts(lines)}')
    return box


def beside(image, box):
    """A pixel of the control just left of its text: its background."""
    return tuple(image.pixel(round(box.left) - 4, round(box.center[1])))


def focus_ring(image, box):
    """The focus ring's colour and the window's beside it, on the row of the
    focused control's text: of the pixels between the window's border and
    the control, the one that stands out most from the window (the ring's
    edges are smoothed)."""
    y = round(box.center[1])
    window, control = tuple(image.pixel(1, y)), beside(image, box)
    between = []
    for x in range(1, round(box.left)):
        if tuple(image.pixel(x, y)) == control:
            break
        between.append(tuple(image.pixel(x, y)))
    ring = max(between, default=window, key=lambda pixel: ratio(pixel, window))
    if ring == window:
        raise Failure("no focus ring left of the focused entry")
    return ring, window


def smoothed_share(image, lines):
    """Of the pixels with ink in the label lines (those on the window's own
    background), the share that is part ink: the glyphs' smoothed edges."""
    ink, width = image.ink(), image.width
    inked = [value for line in lines[:len(HINTS) + 4]
             for value in ink[line.top * width:line.bottom * width] if value > 30]
    return sum(1 for value in inked if value < 225) / len(inked)


def finish(session):
    """Closes the window as a window manager would; the program must end by itself."""
    session.request_close()
    status = session.wait_for_exit(EXIT_SECONDS)
    if status != 0:
        raise Failure(f"the program ended with status {status}")


def then_finish(scenario):
    """The scenario, then the window closed as a window manager would."""
    def act(session):
        scenario(session)
        finish(session)
    return act


ENTRY_MENU = ["Cut", "Copy", "Paste", "Delete", "Select All"]
# A menu item's height: the 16 px font and ImGui's 4 px between items.
MENU_PITCH = 20


def click_menu_item(session, caption):
    """Clicks an item of the open entry menu. Only "Cut" is found by reading:
    beside the entries tesseract merges the other short captions into their
    neighbours' lines, so they are counted down from it."""
    x, y = session.locate("Cut").center
    session.click_at(x, y + ENTRY_MENU.index(caption) * MENU_PITCH)


# The scenarios that use the window only through keys, clicks, screenshots
# and the clipboard, run as they are on X11 and on Wayland.
INPUT_SCENARIOS = {
    "oneRequest": one_request,
    "refusals": refusals,
    "enterAndTab": enter_and_tab,
    "keyboardOnly": keyboard_only,
    "typedAheadClicks": typed_ahead_clicks,
    "typedAheadKeys": typed_ahead_keys,
    "longResult": long_result,
    "clipboard": clipboard,
    "idle": idle,
}
