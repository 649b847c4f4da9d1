"""What a person sees and does in the digitshifter window, checked end to end.

Usage: python3 -m tests.e2e.windowScenarios --program PATH [--look dark|light] SCENARIO
       python3 -m tests.e2e.windowScenarios --program PATH [--look dark|light] --screenshot PNG
--look light runs it with a desktop that prefers light (a stand-in portal on
a private session bus); dark, the default, with no session bus at all, as the
window's own default look is dark. Some scenarios set up a desktop of their own.
"""

import os
import re
import sys
import time

from tests.e2e.contrast import ratio, text_contrast
from tests.e2e.windowDriver import (DARK, LIGHT, NO_PREFERENCE, PLAIN_DPI, TITLE, Desktop, Failure, Pending, Session,
                                    poll)
from tests.support.scenarioRunner import command_line, run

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


# WCAG 2's level AA: for text, and for what shows a control's state.
TEXT_CONTRAST = 4.5
RING_CONTRAST = 3.0


def look_name(session):
    return "light" if session.light else "dark"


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


def contrast(session):
    """Every text against its background, and the focus ring against the
    window, measured on the screen in the session's look."""
    figures = []

    def measure(what, image, lines, phrase):
        text, background, figure = text_contrast(image, find(lines, phrase))
        figures.append((what, text, background, figure, TEXT_CONTRAST))

    session.park_pointer()
    image, lines = session.wait_for_lines(screen())
    measure("a label on the window", image, lines, "Current Values")
    measure("a placeholder in an entry", image, lines, N_PLACEHOLDER)
    measure("a caption on a button", image, lines, "Change X")
    # The X entry has the keyboard focus from the start.
    ring, window = focus_ring(image, find(lines, X_PLACEHOLDER))
    figures.append(("the focus ring beside the window", ring, window, ratio(ring, window), RING_CONTRAST))
    normal = beside(image, find(lines, "Run"))

    session.click_entry_of("Change Y")
    session.type_text("4")
    image, lines = session.wait_for_lines(screen(n_entry="4"))
    measure("typed text in an entry", image, lines, "4")

    run = find(lines, "Run")
    session.xdotool("mousemove", "--window", session.window, str(round(run.center[0])), str(round(run.center[1])))
    image, lines = session.wait_for_lines(
        screen(n_entry="4"), check=lambda image, lines: None if beside(image, find(lines, "Run")) != normal
        else "Run is not highlighted")
    measure("a caption on a hovered button", image, lines, "Run")
    hovered = beside(image, find(lines, "Run"))

    session.xdotool("mousedown", "1")
    try:
        image, lines = session.wait_for_lines(
            screen(n_entry="4"), check=lambda image, lines: None
            if beside(image, find(lines, "Run")) not in (normal, hovered) else "Run is not pressed")
        measure("a caption on a pressed button", image, lines, "Run")
    finally:
        session.xdotool("mouseup", "1")

    for what, text, background, figure, least in figures:
        print(f"{look_name(session)}: {what}: {text} on {background}, {figure:.2f}:1")
    faint = [f"{what} at {figure:.2f}:1, under {least}:1" for what, _, _, figure, least in figures
             if figure < least]
    if faint:
        raise Failure("too little contrast: " + "; ".join(faint))


def background_of(image):
    """The window's background colour, from its corner."""
    return tuple(image.pixel(1, 1))


def looks_light(image):
    return sum(background_of(image)) > 3 * 128


def wait_for_look(session, light):
    """Polls, with no input at all, until the window shows the look."""
    session.light = light

    def probe():
        image = session.screenshot()
        if looks_light(image) == light:
            return image
        raise Pending(f"the background {background_of(image)}")

    try:
        return poll(probe)
    except Failure as failure:
        raise Failure(f"the window did not turn {look_name(session)}: {failure}") from None


def look_follows_desktop(session):
    """The desktop's scheme at start (given the way older portals wrap it)
    and as it changes, followed while the window is left alone."""
    if not looks_light(session.screenshot()):
        raise Failure(f"the window opened dark on a light desktop: {background_of(session.screenshot())}")
    session.wait_for_lines(screen())
    # The focus leaves the entry, so no caret blinks: from here on only the
    # desktop's news can wake the window.
    session.key("Tab")
    session.settled_screenshot()
    for scheme, light in ((DARK, False), (LIGHT, True), (NO_PREFERENCE, False)):
        session.bus.change(scheme)
        wait_for_look(session, light)
    session.wait_for_lines(screen())


def quiet_default(session):
    """With no portal to ask (or no bus to ask it on) the window opens in its
    default look, the program prints nothing and starts no bus or portal."""
    image, _ = session.wait_for_lines(screen())
    if looks_light(image):
        raise Failure(f"the window opened light: {background_of(image)}")
    started = session.started_processes()
    if started:
        raise Failure("the program started " + "; ".join(started))
    if session.bus is not None and session.bus.portal_was_started():
        raise Failure("the program had the bus start the portal")
    said = session.said()
    if said:
        raise Failure("the program said:\n" + said)


def smoothed_share(image, lines):
    """Of the pixels with ink in the label lines (those on the window's own
    background), the share that is part ink: the glyphs' smoothed edges."""
    ink, width = image.ink(), image.width
    inked = [value for line in lines[:len(HINTS) + 4]
             for value in ink[line.top * width:line.bottom * width] if value > 30]
    return sum(1 for value in inked if value < 225) / len(inked)


def high_dpi(session):
    """At 192 dpi the window opens at twice its size with text twice as tall,
    drawn at that size: as sharp as at 96 dpi, not a small rendering blown up."""
    # The pointer starts amid the screen, over the larger window's Run.
    session.park_pointer()
    with Session(session.program, desktop=Desktop(dpi=PLAIN_DPI)) as plain:
        plain_image, plain_lines = plain.wait_for_lines(screen())
        plain_size = plain.geometry()
        finish(plain)
    image, lines = session.wait_for_lines(screen())
    size = session.geometry()
    # Glyph edges stay about a pixel wide when drawn at twice the size, so
    # they are a smaller share of glyphs twice as thick; blown up, both double.
    smoothed, plain_smoothed = smoothed_share(image, lines), smoothed_share(plain_image, plain_lines)
    print(f"smoothed-edge pixels: {plain_smoothed:.0%} of the ink at {PLAIN_DPI} dpi, "
          f"{smoothed:.0%} at {session.desktop.dpi} dpi")
    if smoothed > 0.8 * plain_smoothed:
        raise Failure("the text looks blown up, not drawn at its size")
    # Each line's rows of ink, added up: one line alone is a few pixels of
    # smoothed edge off either way.
    tall = sum(line.bottom - line.top for line in lines) / sum(line.bottom - line.top for line in plain_lines)
    print(f"window at {PLAIN_DPI} dpi: {plain_size[0]}x{plain_size[1]}, "
          f"at {session.desktop.dpi} dpi: {size[0]}x{size[1]}; text {tall:.2f} times as tall")
    for what, ratios in (("window", [big / small for big, small in zip(size, plain_size)]), ("text", [tall])):
        if not all(1.9 <= figure <= 2.1 for figure in ratios):
            raise Failure(f"the {what} is not twice the size: " + ", ".join(f"{f:.2f}" for f in ratios))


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
    "contrast": contrast,
    "lookFollowsDesktop": look_follows_desktop,
    "noPortal": quiet_default,
    "noSessionBus": quiet_default,
    "highDpi": high_dpi,
}

# The scenarios that need a desktop of their own; the rest run in --look's.
DESKTOPS = {
    "lookFollowsDesktop": Desktop(scheme=LIGHT, nested=True),
    "noPortal": Desktop(bus=True),
    "noSessionBus": Desktop(),
    "highDpi": Desktop(dpi=2 * PLAIN_DPI),
}
LOOKS = {"dark": Desktop(), "light": Desktop(scheme=LIGHT)}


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


def take_screenshot(session, path):
    one_request(session)
    session.park_pointer()

    def no_button_highlighted(image, lines):
        # Beside each caption lies its button's own colour; with the pointer
        # gone, Run must look like Change X again.
        same = beside(image, find(lines, "Run")) == beside(image, find(lines, "Change X"))
        return None if same else "Run still highlighted"

    image, _ = session.wait_for_lines(
        screen("No Errors related to calculations", n="4", n_entry="4",
               result="Smallest 4-parasitic number: 102564"), check=no_button_highlighted)
    image.to_png(path)


def main():
    def extra(parser):
        parser.add_argument("--screenshot", metavar="PNG")
        parser.add_argument("--look", choices=sorted(LOOKS))

    def check(arguments):
        if not arguments.screenshot and not arguments.scenario:
            return "name a scenario or give --screenshot"
        if arguments.look and arguments.scenario in DESKTOPS:
            return f"{arguments.scenario} sets up its own desktop; leave out --look"
        return None

    arguments = command_line(__doc__, SCENARIOS, extra, optional=True, check=check)
    desktop = DESKTOPS.get(arguments.scenario, LOOKS[arguments.look or "dark"])

    def act(session):
        if arguments.screenshot:
            take_screenshot(session, os.path.abspath(arguments.screenshot))
        else:
            SCENARIOS[arguments.scenario](session)
        finish(session)

    name = "-".join(filter(None, (arguments.look, arguments.scenario or "screenshot")))
    return run(name, lambda evidence: Session(arguments.program, evidence=evidence, desktop=desktop), act)


if __name__ == "__main__":
    sys.exit(main())
