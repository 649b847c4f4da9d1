#!/usr/bin/env python3
"""What a person sees and does in the digitshifter window, checked end to end.

Usage: windowScenarios.py --program PATH SCENARIO
       windowScenarios.py --program PATH --screenshot PNG
"""

import argparse
import os
import re
import signal
import sys
import time

from windowDriver import TITLE, Failure, Session, poll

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


def clipboard(session):
    def wait_for_clipboard(expected, what):
        def probe():
            held = session.clipboard()
            return True if held == expected else None
        try:
            poll(probe, timeout=10)
        except Failure:
            raise Failure(f"{what}: the clipboard holds {session.clipboard()!r}, not {expected!r}") from None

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


def resizing(session):
    width, height = session.geometry()
    _, natural = session.wait_for_lines(screen())
    added = 100

    def only_the_gap_grows(image, lines):
        # Lines down to "N: 1" stay; the hints and everything under them move down.
        for index, (before, after) in enumerate(zip(natural, lines)):
            shift = 0 if index < 4 else added
            if abs(after.top - before.top - shift) > 2:
                return f'"{after.text}" moved by {after.top - before.top:.0f} px, not {shift}'
        return None

    session.resize(width, height + added)
    wait_for_geometry(session, lambda size: size == (width, height + added))
    session.wait_for_lines(screen(), check=only_the_gap_grows)

    session.resize(100, 80)
    # Without a window manager only the program itself can grow it back.
    wait_for_geometry(session, lambda size: size[0] >= width and size[1] >= height)
    session.wait_for_lines(screen())


def wait_for_geometry(session, fits):
    def probe():
        size = session.geometry()
        return size if fits(size) else None
    try:
        return poll(probe)
    except Failure:
        raise Failure(f"the window stays {session.geometry()}") from None


def closing(session):
    # The window was found mapped; finishing closes it and checks the exit.
    title = session.title()
    if title != TITLE:
        raise Failure(f'the window is titled "{title}"')


SCENARIOS = {
    "firstScreen": first_screen,
    "oneRequest": one_request,
    "refusals": refusals,
    "enterAndTab": enter_and_tab,
    "keyboardOnly": keyboard_only,
    "typedAheadClicks": typed_ahead_clicks,
    "typedAheadKeys": typed_ahead_keys,
    "longResult": long_result,
    "clipboard": clipboard,
    "idle": idle,
    "resizing": resizing,
    "closing": closing,
}


def finish(session):
    """Closes the window as a window manager would; the program must end by itself."""
    session.request_close()
    status = session.wait_for_exit(EXIT_SECONDS)
    if status != 0:
        raise Failure(f"the program ended with status {status}")


def take_screenshot(session, path):
    one_request(session)
    session.park_pointer()

    def no_button_highlighted(image, lines):
        # Beside each caption lies its button's own colour; with the pointer
        # gone, Run must look like Change X again.
        def beside(phrase):
            box = next(box for box in (line.find(phrase) for line in lines) if box)
            return image.pixel(round(box.left) - 4, round(box.center[1]))
        return None if beside("Run") == beside("Change X") else "Run still highlighted"

    image, _ = session.wait_for_lines(
        screen("No Errors related to calculations", n="4", n_entry="4",
               result="Smallest 4-parasitic number: 102564"), check=no_button_highlighted)
    image.to_png(path)


def stop(number, frame):
    # Turns a request to stop into an exception, so the X server and the
    # program are ended on the way out.
    raise KeyboardInterrupt(f"signal {number}")


def main():
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshot", metavar="PNG")
    parser.add_argument("scenario", nargs="?", choices=sorted(SCENARIOS))
    arguments = parser.parse_args()
    if not arguments.screenshot and not arguments.scenario:
        parser.error("name a scenario or give --screenshot")

    started = time.monotonic()
    try:
        evidence = os.path.abspath(f"{arguments.scenario or 'screenshot'}-failure.png")
        with Session(os.path.abspath(arguments.program), evidence=evidence) as session:
            if arguments.screenshot:
                take_screenshot(session, os.path.abspath(arguments.screenshot))
            else:
                SCENARIOS[arguments.scenario](session)
            finish(session)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
