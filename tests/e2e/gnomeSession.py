"""The program natively on GNOME's compositor: mutter as a Wayland compositor
nested in the test's Xvfb, its one output a window of that X server. GNOME
draws no title bars for Wayland windows, so the program's comes from libdecor
(its GTK plugin where the release has it, Debian 13, else its cairo one);
this is the only session where that path runs. The
program gets no DISPLAY, so it can only be a Wayland client of mutter.

Everything is seen and driven through the X server, as a person at that
nested output would: screenshots of the root window, and keys and clicks
from xdotool, which mutter hands on to the program as its own seat's.
"""

import contextlib
import os
import subprocess

from tests.e2e.blankCursors import NOMINAL_SIZE, THEME, make_theme
from tests.e2e.waylandSession import client_environment, cropped
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, HOLD, SCREEN_SIZE, Session, parse_ppm, settled
from tests.support.polling import Failure, Pending
from tests.support.sessionBus import SessionBus
from tests.support.xserver import Daemon, XDisplay, die_with_parent, end_group

# libdecor's plugins: the height of the title bar above the window's own
# surface (cairo's of one colour, GTK's a gentle gradient in the desktop's
# theme, with rounded corners), and the close button the last this wide at
# its right end.
TITLE_BAR_HEIGHTS = {"cairo": 24, "gtk": 37}
TITLE_BUTTON_WIDTH = 32
# Where down the title bar's left end its colour is read: past GTK's corner.
TITLE_BAR_COLUMN = 12
# Colour steps smaller than this are the frame's soft shadow on the desktop's
# gradient, not the window.
SHADOW = 40


def changed_box(before, after, ignored=None):
    """The smallest (left, top, width, height) holding every pixel that
    differs by more than a shadow between two pictures of the same size,
    leaving out the box ignored."""
    width = before.width
    old_rgb = bytearray(before.rgb)
    if ignored is not None:
        left, top, box_width, box_height = ignored
        for y in range(top, top + box_height):
            start, end = 3 * (y * width + left), 3 * (y * width + left + box_width)
            old_rgb[start:end] = after.rgb[start:end]
    rows, columns = [], []
    for y in range(before.height):
        start, end = 3 * y * width, 3 * (y + 1) * width
        old, new = old_rgb[start:end], after.rgb[start:end]
        if old == new:
            continue
        differing = [at // 3 for at in range(3 * width) if abs(old[at] - new[at]) > SHADOW]
        if differing:
            rows.append(y)
            columns += (differing[0], differing[-1])
    if not rows:
        return None
    return min(columns), rows[0], max(columns) - min(columns) + 1, rows[-1] - rows[0] + 1


def blank_cursor_setting(workdir):
    """mutter draws the shapes clients ask for (cursor-shape-v1, mutter 48)
    from the desktop's cursor theme, a GSettings key: set to the blank theme
    in a settings file of the test's own (GLib's keyfile backend)."""
    folder = os.path.join(workdir, "config", "glib-2.0", "settings")
    os.makedirs(folder)
    with open(os.path.join(folder, "keyfile"), "w") as file:
        file.write(f"[org/gnome/desktop/interface]\ncursor-theme='{THEME}'\ncursor-size={NOMINAL_SIZE}\n")
    return {"GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": os.path.join(workdir, "config")}


class NestedMutter(Daemon):
    """mutter --wayland --nested on an X display, on a session bus of its own
    (it will not start without one); `socket` is its WAYLAND_DISPLAY inside
    `runtime`. With x11, mutter also serves X11 clients through Xwayland, on
    the display named by `x11_display`, with the key in `x11_authority`."""

    def __init__(self, workdir, display, x11=False):
        self.runtime = os.path.join(workdir, "wayland-runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "wayland-gnome"
        self.x11_display = self.x11_authority = None
        self.cursors = make_theme(os.path.join(workdir, "cursors"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
               "XDG_RUNTIME_DIR": self.runtime, "LIBGL_ALWAYS_SOFTWARE": "1",
               # The nested output fills the X screen.
               "MUTTER_DEBUG_DUMMY_MODE_SPECS": "%dx%d" % SCREEN_SIZE, **self.cursors,
               **blank_cursor_setting(workdir)}
        command = ["mutter", "--wayland", "--nested", f"--wayland-display={self.socket}"]
        named = os.path.join(workdir, "xwayland-display")
        if x11:
            # mutter tells Xwayland's display and key only to the command it
            # runs, and ends when that command does.
            command += ["--", "sh", "-c", 'printf "%s\\n%s\\n" "$DISPLAY" "$XAUTHORITY" > "$0.new" && mv "$0.new" "$0"'
                        ' && exec sleep 86400', named]
        else:
            command.append("--no-x11")

        def listening(daemon):
            if not os.path.exists(os.path.join(self.runtime, self.socket)):
                return False
            if x11:
                with contextlib.suppress(OSError, ValueError):
                    with open(named) as file:
                        self.x11_display, self.x11_authority = file.read().split("\n")[:2]
                # Not yet, until mutter has named Xwayland's display.
                return bool(self.x11_display)
            return True

        # mutter will not start without a session bus: one of its own, ended after mutter.
        self.bus = SessionBus(workdir, env, name="mutter-bus", timeout=DEFAULT_TIMEOUT)
        super().__init__(workdir, "mutter.log", "mutter", command, DEFAULT_TIMEOUT,
                         dict(env, DBUS_SESSION_BUS_ADDRESS=self.bus.address), politely=True, ready=listening)

    def close(self):
        try:
            super().close()
        finally:
            self.bus.close()


class GnomeSession(Session):
    """Session's looking and reading, of the window's own surface (below the
    title bar); title_bar() gives the title bar apart."""

    def __init__(self, program, evidence=None, x11=False):
        super().__init__(program, evidence)
        self.want_x11 = x11
        self.compositor = None
        # The window with its title bar on the X screen: (left, top, width, height).
        self.frame = None
        # The desktop as mutter drew it before the program's window.
        self.desktop = None
        self.x11_twin = None
        self.x11_twin_log = None
        self.title_bar_height = None

    def __enter__(self):
        try:
            self.display = XDisplay(self.workdir, SCREEN_SIZE, DEFAULT_TIMEOUT)
            bare = self._screen()
            self.compositor = NestedMutter(self.workdir, self.display, self.want_x11)
            self.desktop = self._drawn_desktop(bare)
            self._launch()
            self.frame = self._new_frame(self.desktop, self.process, whole=self._title_bar_whole)
            self.window = self.frame
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        if self.x11_twin is not None:
            end_group(self.x11_twin)
            self.x11_twin_log.close()
        try:
            return super().__exit__(kind, value, trace)
        finally:
            # Last: the evidence is a picture of its output.
            if self.compositor is not None:
                self.compositor.close()

    def _drawn_desktop(self, bare):
        """The empty desktop once mutter has drawn it. Its output shows the
        bare X screen (black) until its first frame, which under load comes
        late enough for the bare screen to look settled; a window found
        against that would be the whole desktop."""
        def drawn():
            screen = self._screen()
            if screen.rgb == bare.rgb:
                raise Pending("mutter has not drawn its output yet")
            return screen

        return settled(drawn, "the empty desktop", interval=0.2)

    def _new_frame(self, before, process, ignored=None, whole=None):
        """Where a window that process is opening settles on the desktop,
        which showed before without it (the box ignored aside); mutter may
        map a window before it is drawn whole. whole(screen, box), if given,
        raises Pending while the window in the box is not yet all there."""
        def framed():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode} before it showed a window")
            screen = self._screen()
            box = changed_box(before, screen, ignored)
            if box is None or box[3] <= min(TITLE_BAR_HEIGHTS.values()):
                raise Pending("no new window on the desktop")
            if whole is not None:
                whole(screen, box)
            return box

        return settled(framed, "the new window", interval=0.2)

    def _title_bar_whole(self, screen, box):
        """Pending unless the box starts with one of libdecor's title bars at
        its full height: its colour (within a shadow's step of the top's) down
        its left end for as many rows as a plugin's title bar has, another
        below. mutter grows and fades a new window in from half its size, and a
        loaded mutter may stop on the way long enough for that smaller window
        to look settled; its title bar is shorter and tinted by the desktop. A
        surface shown before its title bar fails this too."""
        left, top, _, height = box
        first = screen.pixel(left + TITLE_BAR_COLUMN, top + 1)
        rows = 1
        while rows < height and max(abs(a - b) for a, b in
                                    zip(first, screen.pixel(left + TITLE_BAR_COLUMN, top + rows))) < SHADOW:
            rows += 1
        if rows not in TITLE_BAR_HEIGHTS.values():
            raise Pending(f"the window at {box} has no whole title bar yet ({rows} rows of its colour)")
        self.title_bar_height = rows

    def drag_frame(self, box, top):
        """Drags a window by its title bar, as a person would, until its
        frame's top is at `top`; returns where the frame is then."""
        left, old_top, width, height = box
        x, y = str(left + 2 * TITLE_BAR_COLUMN), old_top + 10
        self.xdotool("mousemove", x, str(y), "mousedown", "1", "sleep", "0.3", "mousemove", x, str(y + 20),
                     "sleep", "0.3", "mousemove", x, str(top + 10), "sleep", "0.3", "mouseup", "1")
        moved = (left, top, width, height)
        settled(lambda: cropped(self._screen(), *moved), "the moved window", interval=0.2)
        return moved

    def open_x11_twin(self, at):
        """The program a second time, as an X11 client through Xwayland, in
        the frame mutter draws for X11 windows, its window moved to `at` (as
        X11 programs may place themselves: mutter 48 opens it over the first);
        returns where that frame is."""
        before = settled(self._screen, "the desktop", interval=0.2)
        env = {name: value for name, value in self.env().items() if name != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=self.compositor.x11_display, XAUTHORITY=self.compositor.x11_authority)
        self.x11_twin_log = open(os.path.join(self.workdir, "x11-twin.log"), "wb")
        self.x11_twin = subprocess.Popen([self.program], env=env, cwd=self.workdir, stdin=subprocess.DEVNULL,
                                         stdout=self.x11_twin_log, stderr=self.x11_twin_log,
                                         start_new_session=True, preexec_fn=die_with_parent)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.x11_twin.pid)],
                               env=env, capture_output=True, timeout=DEFAULT_TIMEOUT).stdout.split()
        if not found:
            raise Failure("the X11 twin mapped no window")
        subprocess.run(["xdotool", "windowmove", "--sync", found[0].decode(), str(at[0]), str(at[1])], env=env,
                       capture_output=True, timeout=DEFAULT_TIMEOUT)
        # The first window's title bar greys as the new one takes the focus.
        return self._new_frame(before, self.x11_twin, ignored=self.frame)

    def env(self):
        """The program's: Wayland only."""
        return client_environment(self.compositor)

    def _on_x(self, *args):
        """A tool's output on the X server that mutter's output is a window of."""
        env = dict(os.environ, DISPLAY=self.display.name)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run(args, env=env, capture_output=True, timeout=DEFAULT_TIMEOUT)
        if result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout

    def run(self, *args):
        return self._on_x(*args).decode()

    def _screen(self):
        return parse_ppm(self._on_x("import", "-silent", "-window", "root", "-depth", "8", "ppm:-"), self.light)

    def screenshot(self):
        left, top, width, height = self.frame
        return cropped(self._screen(), left, top + self.title_bar_height, width, height - self.title_bar_height)

    def picture(self, frames, margin):
        """The desktop around the frames, with margin pixels to spare."""
        left = max(min(frame[0] for frame in frames) - margin, 0)
        top = max(min(frame[1] for frame in frames) - margin, 0)
        right = min(max(frame[0] + frame[2] for frame in frames) + margin, SCREEN_SIZE[0])
        bottom = min(max(frame[1] + frame[3] for frame in frames) + margin, SCREEN_SIZE[1])
        return cropped(self._screen(), left, top, right - left, bottom - top)

    def window_height(self):
        """The height of the window's own surface, below its title bar."""
        return self.frame[3] - self.title_bar_height

    def title_bar(self):
        """The title bar without its buttons."""
        left, top, width, _ = self.frame
        return cropped(self._screen(), left, top, width - 3 * TITLE_BUTTON_WIDTH, self.title_bar_height)

    def pointer_move(self, x, y):
        left, top, _, _ = self.frame
        return ["mousemove", str(left + round(x)), str(top + self.title_bar_height + round(y))]

    def press_close_button(self):
        left, top, width, _ = self.frame
        self.xdotool("mousemove", str(left + width - TITLE_BUTTON_WIDTH // 2), str(top + self.title_bar_height // 2),
                     "mousedown", "1", "sleep", str(HOLD), "mouseup", "1")

    def title(self):
        raise Failure("mutter has no window list to read a title from; read title_bar() instead")

    def started_processes(self):
        return []
