"""Drives the real digitshifter window in a private Xvfb, as a person would.

Input goes in only as X events (xdotool's XTEST clicks and keys); what the
window shows comes out only through screenshots read by tesseract. Around the
window a Desktop of the test's choosing: no session bus (as the tests have
had), or a private one with a stand-in for the desktop portal that tells the
window to be light or dark, and the X server's Xft.dpi.
"""

import contextlib
import functools
import hashlib
import os
import shutil
import signal
import subprocess
import tempfile
from dataclasses import dataclass, replace
from typing import Optional

from tests.support.polling import Failure, Pending, poll
from tests.support.sessionBus import GI_PYTHON, SessionBus, write_config
from tests.support.xserver import Daemon, XDisplay, die_with_parent, end_group, logged, send_delete_window
from tests.e2e.windowManager import WindowManager, origin

TITLE = "digitshifter"
SCREEN_SIZE = (1024, 768)
# Long enough for a loaded 2-core machine; every wait polls and ends early.
DEFAULT_TIMEOUT = 30.0
# Parked here, the pointer hovers nothing, so no button is drawn highlighted.
POINTER_PARK = (SCREEN_SIZE[0] - 1, SCREEN_SIZE[1] - 1)
# How long a click or key stays down: as long as a person's, far longer than
# xdotool's 12 ms, yet below the toolkit's key repeat delay (0.275 s).
HOLD = 0.15
# A pixel's ink above this is text (see Image.ink).
INK = 100

TOOLS = ("Xvfb", "xdotool", "import", "convert", "tesseract", "xclip", "xrdb", "dbus-daemon")

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN_PORTAL = os.path.join(HERE, "standInPortal.py")
# The colour schemes as the desktop portal numbers them.
NO_PREFERENCE, DARK, LIGHT = 0, 1, 2
# The X server's resolution unless a test sets another.
PLAIN_DPI = 96


def check_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        raise Failure("missing " + ", ".join(missing) + ": run scripts/install-dependencies.sh test")


# ---------------------------------------------------------------- pixels


INVERTED = bytes(range(255, -1, -1))


@dataclass
class Image:
    width: int
    height: int
    rgb: bytes
    light: bool = False  # the look it shows: dark text on light backgrounds
    zoom: int = 1  # the window's pixels per 96-dpi pixel

    @functools.cached_property
    def _ink(self):
        channels = (self.rgb[0::3], self.rgb[1::3], self.rgb[2::3])
        if self.light:
            plain = bytes(map(max, *channels)).translate(INVERTED)
        else:
            plain = bytes(map(min, *channels))
        return caret_removed(border_removed(plain, self.width, self.height), self.width, self.height)

    def ink(self):
        """One byte a pixel, high where text is, without the text caret. In
        the dark look it is the darkest of the three channels: the backgrounds
        (window, frames, buttons, hovered or not) are black or tinted blue, so
        it stays low on them, while every text colour, grey placeholders
        included, is neutral and bright. In the light look it is 255 less the
        brightest channel: the backgrounds are white, light grey or tinted
        blue, the text black or dark grey."""
        return self._ink

    def text_bands(self):
        """Rows of text as (top, bottom) pixel ranges, bottom exclusive."""
        ink, width = self.ink(), self.width
        inked = [max(ink[y * width:(y + 1) * width]) > INK for y in range(self.height)]
        bands, top = [], None
        for y, has_ink in enumerate(inked + [False]):
            if has_ink and top is None:
                top = y
            elif not has_ink and top is not None:
                bands.append((top, y))
                top = None
        return bands

    def widest_gap(self, left, top, right, bottom):
        """The widest run of blank columns between inked ones inside a box."""
        ink, width = self.ink(), self.width
        inked = [any(ink[y * width + x] > INK for y in range(top, bottom)) for x in range(left, right)]
        if True not in inked:
            return 0
        first, last = inked.index(True), len(inked) - 1 - inked[::-1].index(True)
        widest = run = 0
        for has_ink in inked[first:last + 1]:
            run = 0 if has_ink else run + 1
            widest = max(widest, run)
        return widest

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return self.rgb[at:at + 3]

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb

    def to_png(self, path):
        subprocess.run(["convert", "ppm:-", f"png:{path}"], input=self.ppm(), check=True,
                       stdout=subprocess.DEVNULL, timeout=DEFAULT_TIMEOUT)


def border_removed(ink, width, height):
    """The window's one-pixel border, blanked out: the light look's is dark
    enough for tesseract to read as a "|" at both ends of a line."""
    out = bytearray(ink)
    out[:width] = out[-width:] = bytes(width)
    for y in range(height):
        out[y * width] = out[y * width + width - 1] = 0
    return bytes(out)


# A caret is a line one pixel wide and nearly a font size tall; no glyph of
# the window's text has a stroke that thin and that long.
CARET_HEIGHT = 13


def caret_removed(ink, width, height):
    """The caret of an entry in editing, blanked out: tesseract reads it as a
    "|" or an "l" after the text, and once the caret stops blinking it stays.
    It is a run of ink down one column with no ink beside it on most rows
    (the glyph before it may touch it)."""
    out = None
    for x in range(1, width - 1):
        run = 0
        for y in range(height + 1):
            if y < height and ink[y * width + x] > INK:
                run += 1
                continue
            if run >= CARET_HEIGHT:
                rows = range(y - run, y)
                alone = sum(1 for row in rows
                            if ink[row * width + x - 1] <= INK and ink[row * width + x + 1] <= INK)
                if alone >= 0.6 * run:
                    out = out or bytearray(ink)
                    for row in rows:
                        out[row * width + x] = 0
            run = 0
    return bytes(out) if out else ink


def parse_ppm(data, light=False, zoom=1):
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise Failure(f"unexpected screenshot format {magic!r}, maximum {maxval}")
    pixels = data[at + 1:at + 1 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise Failure("the screenshot is cut short")
    return Image(width, height, pixels, light, zoom)


# ---------------------------------------------------------------- text


@dataclass
class Word:
    text: str
    left: float
    top: float
    right: float
    bottom: float

    @property
    def center(self):
        return ((self.left + self.right) / 2, (self.top + self.bottom) / 2)


@dataclass
class Line:
    """One row of text: its pixel rows, exact, and the words read in it."""
    top: int
    bottom: int
    words: list

    @property
    def text(self):
        return " ".join(word.text for word in self.words)

    @property
    def left(self):
        return min((word.left for word in self.words), default=0)

    @property
    def right(self):
        return max((word.right for word in self.words), default=0)

    def find(self, phrase):
        """The words that spell phrase, merged into one box, or None."""
        wanted = phrase.split()
        for start in range(len(self.words) - len(wanted) + 1):
            run = self.words[start:start + len(wanted)]
            if [word.text for word in run] == wanted:
                return Word(phrase, run[0].left, self.top, run[-1].right, self.bottom)
        return None


@dataclass(frozen=True)
class Reading:
    """One way of enlarging the window for tesseract. On short lines like
    "X: 1" each drops or invents a character now and then, each on other
    pixels, so a line that one misreads is read again with the next.
    characters, if given, are the only ones tesseract may answer."""
    scale: int
    filter: str
    characters: str = ""


READINGS = (Reading(4, "Catrom"), Reading(5, "Lanczos"), Reading(4, "Mitchell"))
# Lines that show a value, "X: 12" or "N: -3", read far more reliably when
# tesseract may answer nothing else.
VALUE_CHARACTERS = "XN: -0123456789"
# White around each line, in enlarged pixels: tesseract misses glyphs that
# touch the edge of its image.
MARGIN = 20


def readings_for(text):
    """The readings worth trying for a line expected to read text."""
    if set(text) <= set(VALUE_CHARACTERS):
        return READINGS + tuple(replace(reading, characters=VALUE_CHARACTERS) for reading in READINGS)
    return READINGS


def enlargement(image, reading):
    """How many times a reading enlarges the image: a window drawn at twice
    the size is already half enlarged (rounded up, so the readings still
    differ in scale)."""
    return -(-reading.scale // image.zoom)


def enlarge(image, reading):
    """The whole window as dark text on white, enlarged: (width, rows)."""
    # Levels of ink: backgrounds and the focus ring (at most 66, the dark
    # look's ring) to white or nearly, text (placeholders at 153 light and
    # 166 dark, the rest at 255) to black or nearly, keeping some of the
    # glyphs' smoothed edges.
    low, high = 50, 180
    lut = bytes(255 - max(0, min(255, (v - low) * 255 // (high - low))) for v in range(256))
    pgm = b"P5\n%d %d\n255\n" % (image.width, image.height) + image.ink().translate(lut)
    scale = enlargement(image, reading)
    enlarged = subprocess.run(
        ["convert", "pgm:-", "-filter", reading.filter, "-resize", f"{scale * 100}%",
         "-depth", "8", "pgm:-"],
        input=pgm, capture_output=True, check=True, timeout=DEFAULT_TIMEOUT).stdout
    width = image.width * scale
    header = b"P5\n%d %d\n255\n" % (width, image.height * scale)
    if not enlarged.startswith(header):
        raise Failure(f"convert gave an unexpected image: {enlarged[:20]!r}")
    return width, enlarged[len(header):]


def framed(width, rows, left, top, right, bottom):
    """A box of an enlarged picture, framed in white, as PGM."""
    inner = right - left
    side = b"\xff" * MARGIN
    blank = b"\xff" * ((inner + 2 * MARGIN) * MARGIN)
    body = b"".join(side + rows[y * width + left:y * width + right] + side for y in range(top, bottom))
    return b"P5\n%d %d\n255\n" % (inner + 2 * MARGIN, bottom - top + 2 * MARGIN) + blank + body + blank


def tesseract(pages, workdir, extra=()):
    """Runs tesseract once over single-line images; returns, for each, its
    words as (text, left, top, right, bottom) in that image's pixels."""
    if not pages:
        return []  # a window not drawn yet has no text
    paths = []
    for number, page in enumerate(pages):
        path = os.path.join(workdir, f"line{number}.pgm")
        with open(path, "wb") as file:
            file.write(page)
        paths.append(path)
    listing = os.path.join(workdir, "lines.txt")
    with open(listing, "w") as file:
        file.write("\n".join(paths) + "\n")
    # One thread: on two cores OpenMP only slows small images down.
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    result = subprocess.run(
        ["tesseract", listing, "stdout", "--psm", "7", "--dpi", "300", *extra, "tsv"],
        capture_output=True, timeout=120, env=env)
    if result.returncode != 0:
        raise Failure("tesseract failed: " + result.stderr.decode("utf-8", "replace").strip())
    words = [[] for _ in pages]
    for row in result.stdout.decode("utf-8", "replace").splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) < 12 or cells[0] != "5" or not cells[11].strip():
            continue
        left, top, width, height = (int(cell) for cell in cells[6:10])
        words[int(cells[1]) - 1].append((cells[11].strip(), left, top, left + width, top + height))
    return words


def read_lines(image, reading, workdir):
    """The window's text, one Line per row of text. Each row is read on its
    own (--psm 7), so the same pixels always read the same, whatever else
    the window shows."""
    width, rows = enlarge(image, reading)
    scale = enlargement(image, reading)
    bands = image.text_bands()
    pages = [framed(width, rows, 0, top * scale, width, bottom * scale) for top, bottom in bands]
    only = ("-c", "tessedit_char_whitelist=" + reading.characters) if reading.characters else ()
    return [Line(top, bottom, [Word(text, (left - MARGIN) / scale, top, (right - MARGIN) / scale, bottom)
                               for text, left, _, right, _ in words])
            for (top, bottom), words in zip(bands, tesseract(pages, workdir, only))]


def read_digits(image, box, workdir):
    """Reads one box again with only digits allowed, for long numbers."""
    reading = READINGS[0]
    width, rows = enlarge(image, reading)
    left, top, right, bottom = (round(v * enlargement(image, reading)) for v in box)
    left, top = max(0, left), max(0, top)
    right, bottom = min(width, right), min(len(rows) // width, bottom)
    page = framed(width, rows, left, top, right, bottom)
    words = tesseract([page], workdir, extra=("-c", "tessedit_char_whitelist=0123456789"))[0]
    return "".join(text for text, *_ in words)


# ---------------------------------------------------------------- the desktop


def settled(look, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """What look() gives twice in a row, so never a sight in the middle of a change."""
    previous = []

    def same_twice():
        seen = look()
        if previous and previous[-1] == seen:
            return seen
        previous[:] = [seen]
        raise Pending(f"{what} still changing")

    return poll(same_twice, timeout=timeout, interval=interval)


def start_time(pid):
    """When a process started, in clock ticks since boot (proc(5))."""
    with open(f"/proc/{pid}/stat", "rb") as file:
        return int(file.read().rpartition(b")")[2].split()[19])


@dataclass(frozen=True)
class Desktop:
    """What surrounds the window: a session bus or none; on it, a stand-in
    portal whose colour scheme is scheme, or none (scheme None); and the X
    server's Xft.dpi; a window manager with another window beside the
    program's, or none; and the keyboard layout (setxkbmap's arguments) set
    before the program starts, or the X server's own."""
    bus: bool = False
    scheme: Optional[int] = None
    # Read's answer wrapped in one variant more, as older portals give it.
    nested: bool = False
    dpi: int = PLAIN_DPI
    window_manager: bool = False
    keyboard_layout: tuple = ()

    @property
    def light(self):
        return self.scheme == LIGHT

    @property
    def zoom(self):
        return max(1, round(self.dpi / PLAIN_DPI))


# Only a trace: a client that lets the bus start the portal for it leaves it.
PORTAL_SERVICE = """[D-BUS Service]
Name=org.freedesktop.portal.Desktop
Exec=/usr/bin/touch {trace}
"""


class DesktopBus:
    """A session bus of the test's own, its daemon's output kept in a log,
    with the stand-in portal on it unless the desktop has none. The bus can
    start nothing but a trace for the portal's name."""

    def __init__(self, workdir, desktop, timeout):
        self.workdir = os.path.join(workdir, "bus")
        services = os.path.join(self.workdir, "services")
        os.makedirs(services)
        self.trace = os.path.join(self.workdir, "portal-was-started")
        with open(os.path.join(services, "org.freedesktop.portal.Desktop.service"), "w") as file:
            file.write(PORTAL_SERVICE.format(trace=self.trace))
        config = write_config(os.path.join(self.workdir, "session.conf"), f"unix:dir={self.workdir}", services,
                              eavesdrop=True)
        portal = [GI_PYTHON, STAND_IN_PORTAL, str(desktop.scheme or NO_PREFERENCE)]
        portal += ["--nested"] if desktop.nested else []
        portal += ["--absent"] if desktop.scheme is None else []
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.bus = self.portal = None
        try:
            self.bus = SessionBus(self.workdir, env, config, name="bus", timeout=timeout)
            self.address = self.bus.address
            # The portal says the bus's address, then "ready" once it owns its name.
            self.portal = Daemon(self.workdir, "portal.log", "the stand-in portal", portal, timeout,
                                 dict(env, DBUS_SESSION_BUS_ADDRESS=self.address), politely=True, talks=True)
            self._expect("ready")
        except BaseException:
            self.close()
            raise

    def _expect(self, word):
        line = self.portal.read_line()
        if line != word:
            raise Failure(f'the stand-in portal said "{line}", not "{word}"')

    def change(self, scheme):
        """The desktop's colour scheme changes: the portal says so."""
        self.portal.send("%d" % scheme)
        self._expect("changed")

    def portal_was_started(self):
        return os.path.exists(self.trace)

    def close(self):
        for daemon in (self.portal, self.bus):
            if daemon is not None:
                daemon.close()


# ---------------------------------------------------------------- the session


class Session:
    """The program in its own Xvfb, with the means to look at it and use it."""

    def __init__(self, program, evidence=None, desktop=Desktop()):
        check_tools()
        self.program = program
        # Where a failing run leaves its last screenshot, if anywhere.
        self.evidence = evidence
        self.desktop = desktop
        # The look that screenshots are read in; a test that changes the
        # desktop's scheme changes it too.
        self.light = desktop.light
        self.workdir = tempfile.mkdtemp(prefix="digitshifter-e2e-")
        # XDG_RUNTIME_DIR: with no bus socket in it, the program finds no bus there.
        self.runtime_dir = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.display = None
        self.bus = None
        self.window_manager = None
        self.process = None
        self.program_log = None
        self.window = None
        self._readings = {}

    def __enter__(self):
        try:
            self.display = XDisplay(self.workdir, SCREEN_SIZE, DEFAULT_TIMEOUT)
            if self.desktop.dpi != PLAIN_DPI:
                subprocess.run(["xrdb", "-merge", "-"], input=f"Xft.dpi: {self.desktop.dpi}\n".encode(),
                               env=self.env(), check=True, capture_output=True, timeout=DEFAULT_TIMEOUT)
            if self.desktop.bus or self.desktop.scheme is not None:
                self.bus = DesktopBus(self.workdir, self.desktop, DEFAULT_TIMEOUT)
            if self.desktop.keyboard_layout:
                self.run("setxkbmap", *self.desktop.keyboard_layout)
            if self.desktop.window_manager:
                self.window_manager = WindowManager(self.workdir, self.env(), DEFAULT_TIMEOUT)
            self._start_program()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            with contextlib.suppress(Exception):
                self._keep_evidence()
        if self.process is not None:
            end_group(self.process)
        if self.program_log is not None:
            self.program_log.close()
        if self.window_manager is not None:
            self.window_manager.close()
        if self.bus is not None:
            self.bus.close()
        if self.display is not None:
            self.display.close()
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def said(self):
        """What the program has printed so far, stdout and stderr together."""
        return logged(self.program_log).strip()

    def _keep_evidence(self):
        if self.program_log is not None:
            said = self.said()
            if said:
                print("the program said:\n" + said)
        if self.evidence and self.window is not None and self.process.poll() is None:
            self.screenshot().to_png(self.evidence)
            print("its window last showed: " + self.evidence)

    def env(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env["DISPLAY"] = self.display.name
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        if self.bus is not None:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        return env

    def run(self, *args):
        result = subprocess.run(args, env=self.env(), capture_output=True, timeout=DEFAULT_TIMEOUT)
        if result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode()

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    # -------------------------------------------------------- the process

    def _start_program(self):
        self._launch()
        self.window = poll(self._find_window, DEFAULT_TIMEOUT)
        if self.window_manager is not None:
            # It gives a new window the keyboard.
            self.window_manager.wait_until_active(self.window, "the program's window")
            return
        # No window manager runs here: give the window the keyboard focus as
        # one would, so keys reach it wherever the pointer is.
        self.xdotool("windowfocus", "--sync", self.window)

    def _launch(self):
        self.program_log = open(os.path.join(self.workdir, "program.log"), "wb")
        self.process = subprocess.Popen(
            [self.program], env=self.env(), cwd=self.workdir, stdin=subprocess.DEVNULL,
            stdout=self.program_log, stderr=self.program_log, start_new_session=True,
            preexec_fn=die_with_parent)

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with status {self.process.returncode} "
                          "before it showed a window")
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
            env=self.env(), capture_output=True, timeout=DEFAULT_TIMEOUT)
        windows = found.stdout.split()
        if not windows:
            raise Pending("no window of the program mapped")
        return windows[0].decode()

    def started_processes(self):
        """Processes other than the program, started after it, that carry this
        session's display in their environment: what the program started (a
        bus of its own, a portal) and left running. The driver's own tools
        have ended by now; older ones may be left from another test that had
        the same display number."""
        mine = f"DISPLAY={self.display.name}".encode()
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == self.process.pid:
                continue
            with contextlib.suppress(OSError, ValueError):
                if start_time(name) < start_time(self.process.pid):
                    continue
                with open(f"/proc/{name}/environ", "rb") as file:
                    if mine not in file.read().split(b"\0"):
                        continue
                with open(f"/proc/{name}/cmdline", "rb") as file:
                    found.append(file.read().replace(b"\0", b" ").decode(errors="replace").strip())
        return found

    def title(self):
        return self.xdotool("getwindowname", self.window).rstrip("\n")

    def geometry(self):
        """The window's (width, height)."""
        fields = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(fields["WIDTH"]), int(fields["HEIGHT"])

    def request_close(self):
        """Sends WM_DELETE_WINDOW, as a window manager does when its close
        button is pressed."""
        send_delete_window(self.display.name, int(self.window))

    def wait_for_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still runs {timeout} s after its window was closed") from None

    # -------------------------------------------------------- looking

    def screenshot(self):
        data = subprocess.run(
            ["import", "-silent", "-window", self.window, "-depth", "8", "ppm:-"],
            env=self.env(), capture_output=True, check=True, timeout=DEFAULT_TIMEOUT).stdout
        return parse_ppm(data, self.light, self.desktop.zoom)

    def settled_screenshot(self, timeout=DEFAULT_TIMEOUT):
        """A screenshot equal to the one taken just before it, so never one of
        a window in the middle of a change."""
        return settled(self.screenshot, "a window", timeout=timeout)

    def read(self, image, reading):
        """The lines of a screenshot in one reading. A window that did not
        change is not read again: the same pixels always read the same."""
        key = (hashlib.sha1(image.rgb).digest(), image.width, reading)
        if key not in self._readings:
            if len(self._readings) > 64:
                self._readings.clear()
            self._readings[key] = read_lines(image, reading, self.workdir)
        return self._readings[key]

    def read_as(self, image, expected, rest=READINGS[0]):
        """The lines of a screenshot, each in the first reading that gives
        the text expected of it, else in the first reading; lines past the
        expected ones in reading rest."""
        lines = list(self.read(image, rest))
        for index, wanted in enumerate(expected[:len(lines)]):
            lines[index] = self.read(image, READINGS[0])[index]
            for reading in readings_for(wanted):
                candidate = self.read(image, reading)[index]
                if candidate.text == wanted:
                    lines[index] = candidate
                    break
        return lines

    def wait_for_lines(self, expected, check=None, prefix_only=False, timeout=DEFAULT_TIMEOUT):
        """Polls until the window shows exactly the expected lines, top to
        bottom (or begins with them, if prefix_only), and check(image, lines)
        finds no fault (returns None). Returns (image, lines)."""
        expected = list(expected)
        seen = []

        def probe():
            image = self.screenshot()
            for rest in READINGS if prefix_only else READINGS[:1]:
                lines = self.read_as(image, expected, rest)
                texts = [line.text for line in lines]
                if (texts[:len(expected)] if prefix_only else texts) != expected:
                    seen[:] = texts
                    break
                fault = check(image, lines) if check else None
                if fault is None:
                    return image, lines
                seen[:] = texts + [f"where {fault}"]
            raise Pending("\n  " + "\n  ".join(seen))

        try:
            return poll(probe, timeout=timeout)
        except Failure as failure:
            raise Failure("expected the window to show\n  " + "\n  ".join(expected)
                          + f"\n{failure}") from None

    def locate(self, phrase, timeout=DEFAULT_TIMEOUT):
        """Where the window shows phrase (a caption, a placeholder), read from
        a settled window only: positions from a frame in passing may be wrong."""
        def probe():
            image = self.settled_screenshot(timeout)
            for reading in READINGS:
                for line in self.read(image, reading):
                    box = line.find(phrase)
                    if box:
                        return box
            raise Pending(f'no "{phrase}" on screen')

        return poll(probe, timeout=timeout)

    def read_digits(self, image, box):
        return read_digits(image, box, self.workdir)

    # -------------------------------------------------------- acting

    def pointer_move(self, x, y):
        """xdotool's words for moving the pointer to a point of the window.
        Its --window misplaces a window in a window manager's frame (it adds
        the frame's offset twice), so there the point is put on the screen."""
        if self.window_manager is None:
            return ["mousemove", "--window", self.window, str(round(x)), str(round(y))]
        left, top = origin(self.env(), DEFAULT_TIMEOUT, self.window)
        return ["mousemove", str(left + round(x)), str(top + round(y))]

    def click_at(self, x, y):
        """Clicks as a person does, the button held down for a moment. The
        pointer stays: ImGui reads its position when it next draws."""
        # One invocation, so a slow start of xdotool cannot stretch the hold.
        self.xdotool(*self.pointer_move(x, y), "mousedown", "1", "sleep", str(HOLD), "mouseup", "1")

    def click_here(self):
        """Clicks where the pointer rests, with no motion first."""
        self.xdotool("mousedown", "1", "sleep", str(HOLD), "mouseup", "1")

    def move_pointer(self, x, y):
        self.xdotool(*self.pointer_move(x, y))

    def park_pointer(self):
        self.xdotool("mousemove", str(POINTER_PARK[0]), str(POINTER_PARK[1]))

    @contextlib.contextmanager
    def stopped(self):
        """Holds the program still (SIGSTOP) while the body sends input, then
        lets it go on: all that input arrives at once, as typed ahead."""
        os.kill(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.process.pid, signal.SIGCONT)

    def click(self, caption):
        self.click_at(*self.locate(caption).center)

    def entry_of(self, caption):
        """Where to click the entry in the row of the button with this caption:
        the entry is the left cell, whatever text or placeholder it shows."""
        box = self.locate(caption)
        return box.left / 2, box.center[1]

    def click_entry_of(self, caption):
        self.click_at(*self.entry_of(caption))

    def type_text(self, text):
        if text:
            self.xdotool("type", "--delay", "40", "--", text)

    def key(self, name):
        """Presses and releases a key, or a chord like ctrl+a, held down as
        long as a person would."""
        # One invocation: a hold stretched past the key repeat delay by a slow
        # start of xdotool would repeat the key.
        self.xdotool("keydown", name, "sleep", str(HOLD), "keyup", name)

    def replace_entry_text(self, caption, text):
        self.click_entry_of(caption)
        self.key("ctrl+a")
        self.key("BackSpace")
        self.type_text(text)

    def clipboard(self):
        """What a paste elsewhere on this display would get; None when nobody
        holds the clipboard."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env(),
                                capture_output=True, timeout=DEFAULT_TIMEOUT)
        return result.stdout.decode() if result.returncode == 0 else None

    def set_clipboard(self, text):
        """Puts text on the clipboard as another program would (xclip stays
        to hand it out until someone else takes the clipboard)."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=DEFAULT_TIMEOUT)

    def right_click_at(self, x, y):
        self.xdotool(*self.pointer_move(x, y), "mousedown", "3", "sleep", str(HOLD), "mouseup", "3")

    def resize(self, width, height):
        self.xdotool("windowsize", self.window, str(width), str(height))
