"""What a person sees and does in the digitshifter window, checked end to end.

Usage: python3 -m tests.e2e.windowScenarios --program PATH [--look dark|light] SCENARIO
       python3 -m tests.e2e.windowScenarios --program PATH [--look dark|light] --screenshot PNG
--look light runs it with a desktop that prefers light (a stand-in portal on
a private session bus); dark, the default, with no session bus at all, as the
window's own default look is dark. Some scenarios set up a desktop of their own.
"""

import os
import sys

from tests.e2e.contrast import ratio, text_contrast
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, DARK, LIGHT, NO_PREFERENCE, PLAIN_DPI, TITLE, Desktop, Session
from tests.e2e.windowSteps import (INPUT_SCENARIOS, N_PLACEHOLDER, X_PLACEHOLDER, beside, find, finish, first_screen,
                                   focus_ring, one_request, screen, smoothed_share)
from tests.support.polling import Failure, Pending, poll
from tests.support.scenarioRunner import command_line, run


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
        return poll(probe, DEFAULT_TIMEOUT)
    except Failure:
        raise Failure(f"the window stays {session.geometry()}") from None


# WCAG 2's level AA: for text, and for what shows a control's state.
TEXT_CONTRAST = 4.5
RING_CONTRAST = 3.0


def look_name(session):
    return "light" if session.light else "dark"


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
        return poll(probe, DEFAULT_TIMEOUT)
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
    **INPUT_SCENARIOS,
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
