"""The program on a headless Wayland compositor of its own, looked at as the
X11 tests look at it: sway (wlroots, headless backend, software renderer)
with grim for screenshots and swaymsg for the window tree and the close
request, or weston's headless backend, which offers no seat at all. On sway
the tests' own keyboard and pointer (waylandInput.py) use the window as
Session uses it on X11, and wl-clipboard stands for the other programs that
copy and paste.

sway refuses to run as root, so it runs as nobody, in a runtime folder of
its own that the program (root, in CI) can still reach.
"""

import contextlib
import json
import math
import os
import shutil
import subprocess
import time

from tests.e2e.blankCursors import NOMINAL_SIZE, THEME, make_theme
from tests.e2e.waylandInput import VirtualInput
from tests.e2e.windowDriver import DEFAULT_TIMEOUT, HOLD, Desktop, Image, Line, Session, Word, parse_ppm
from tests.support.polling import Failure, Pending, poll
from tests.support.xserver import Daemon, XDisplay

SCREEN = (1024, 768)


def nobody():
    import pwd
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


def client_environment(compositor, extra=None):
    """The environment of the compositor's clients, the program among them:
    this one's and nothing of any other display or session bus; then extra,
    where None takes a variable out."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(WAYLAND_DISPLAY=compositor.socket, XDG_RUNTIME_DIR=compositor.runtime, LIBGL_ALWAYS_SOFTWARE="1",
               **compositor.cursors)
    for name, value in (extra or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def cropped(image, left, top, width, height):
    rows = (image.rgb[3 * ((top + y) * image.width + left):3 * ((top + y) * image.width + left + width)]
            for y in range(height))
    return Image(width, height, b"".join(rows), image.light, image.zoom)


class Compositor(Daemon):
    """A headless compositor; `socket` is its WAYLAND_DISPLAY inside `runtime`."""

    def __init__(self, workdir, kind, scale=1):
        self.kind = kind
        self.runtime = os.path.join(workdir, "wayland-runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "wayland-test"
        # The compositor and its clients, the program among them, draw no pointer.
        self.cursors = make_theme(os.path.join(workdir, "cursors"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime, **self.cursors}
        if kind == "sway":
            uid, gid = nobody()
            os.chown(self.runtime, uid, gid)
            config = os.path.join(workdir, "sway.conf")
            with open(config, "w") as file:
                # Floating, the window keeps its natural size, as on X11
                # without a window manager; tiled, it would fill the screen.
                # sway draws the shapes that clients ask for (cursor-shape-v1) from its seat's theme.
                file.write(f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]} scale {scale}\n"
                           f"seat * xcursor_theme {THEME} {NOMINAL_SIZE}\n"
                           "xwayland disable\nfor_window [app_id=.*] floating enable\n")
            os.chmod(config, 0o644)
            os.chmod(workdir, 0o755)
            env.update(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
            command = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups",
                       "sway", "--config", config]
        else:
            command = ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
                       f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0", "--no-config"]

        def listening(daemon):
            # sway names its socket itself, the first free wayland-N.
            sockets = [name for name in os.listdir(self.runtime)
                       if name.startswith("wayland-") and not name.endswith(".lock")]
            if not sockets or (kind == "sway" and not self.ipc_socket()):
                return False
            self.socket = sockets[0]
            return True

        super().__init__(workdir, f"{kind}.log", kind, command, DEFAULT_TIMEOUT, env, politely=True, ready=listening)

    def ipc_socket(self):
        found = [name for name in os.listdir(self.runtime) if name.startswith("sway-ipc.")]
        return os.path.join(self.runtime, found[0]) if found else None

    def swaymsg(self, *args):
        done = subprocess.run(["swaymsg", "--socket", self.ipc_socket(), *args], capture_output=True,
                              timeout=DEFAULT_TIMEOUT)
        if done.returncode != 0:
            raise Failure(f"swaymsg {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode()

    def output_rect(self):
        """The output's place and size in the layout, in logical pixels."""
        return json.loads(self.swaymsg("-t", "get_outputs"))[0]["rect"]

    def windows(self):
        """Every client window in sway's tree: its app_id, shell, pid and rectangle."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree")))
        return found


class WaylandSession(Session):
    """Session's looking and reading, on a Wayland compositor. `x_display`
    also starts an Xvfb and names it in DISPLAY, as on a desktop with
    XWayland, where the program must still choose Wayland. `input`, the
    waylandInput helper, gives it a keyboard and a pointer (sway only);
    `scale` is the output's, and the screenshots' pixels per logical one
    (1.5, say); `extra_env` goes into the clients' environment."""

    def __init__(self, program, evidence=None, compositor="sway", x_display=False, input=None, scale=1,
                 extra_env=None):
        super().__init__(program, evidence, Desktop())
        self.compositor_kind = compositor
        self.want_x_display = x_display
        self.input_helper = input
        self.scale = scale
        self.extra_env = extra_env
        self._shrunk = None  # a screenshot at a fractional scale and its copy at scale 1
        self.compositor = None
        self.input = None
        self.clipboard_owner = None

    def __enter__(self):
        try:
            self.compositor = Compositor(self.workdir, self.compositor_kind, self.scale)
            if self.want_x_display:
                self.display = XDisplay(self.workdir, SCREEN, DEFAULT_TIMEOUT)
            # Before the program, as a desktop's keyboard is there before any window.
            if self.input_helper is not None:
                self.input = VirtualInput(self.input_helper, self.workdir, self.env())
                self.park_pointer()
            self._launch()
            if self.compositor_kind == "sway":
                self.window = poll(self._find_window, DEFAULT_TIMEOUT)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        result = super().__exit__(kind, value, trace)
        for helper in (self.clipboard_owner, self.input):
            if helper is not None:
                helper.close()
        if self.compositor is not None:
            self.compositor.close()
        return result

    def env(self):
        env = client_environment(self.compositor, self.extra_env)
        if self.display is not None:
            env["DISPLAY"] = self.display.name
        return env

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with status {self.process.returncode} before it showed a window")
        mine = [node for node in self.compositor.windows() if node["pid"] == self.process.pid]
        if not mine or not mine[0]["visible"]:
            raise Pending("no window of the program on the compositor")
        return mine[0]

    def tree_node(self):
        return self._find_window()

    def title(self):
        return self.tree_node()["name"]

    def content_rect(self):
        """The window's own surface in the layout, logical pixels, without
        sway's border: (x, y, width, height)."""
        node = self.tree_node()
        outer, inner = node["rect"], node["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"]

    def geometry(self):
        return self.content_rect()[2:]

    def screenshot(self):
        x, y, width, height = self.content_rect()
        if float(self.scale).is_integer():
            region = f"{x},{y} {width}x{height}"
            data = subprocess.run(["grim", "-t", "ppm", "-g", region, "-"], env=self.env(), capture_output=True,
                                  check=True, timeout=DEFAULT_TIMEOUT).stdout
            return parse_ppm(data, self.light, int(self.scale))
        # grim smooths a region that starts between the output's pixels: the
        # whole output instead, cut where sway draws the window. The OCR
        # enlarges it as a window drawn at scale 1.
        data = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env(), capture_output=True, check=True,
                              timeout=DEFAULT_TIMEOUT).stdout
        output = self.compositor.output_rect()
        # Rounded half away from zero, as wlroots places it.
        left, top = (math.floor((x - output["x"]) * self.scale + 0.5), math.floor((y - output["y"]) * self.scale + 0.5))
        right, bottom = (math.floor((x - output["x"] + width) * self.scale + 0.5),
                         math.floor((y - output["y"] + height) * self.scale + 0.5))
        return cropped(parse_ppm(data, self.light), left, top, right - left, bottom - top)

    def read(self, image, reading):
        """Session's reading; at a fractional scale of the window shrunk to
        scale 1 by a linear filter, as tesseract reads text of the size it
        was made for, its positions then grown back to the screenshot's."""
        if float(self.scale).is_integer():
            return super().read(image, reading)
        if self._shrunk is None or self._shrunk[0] is not image:
            width, height = round(image.width / self.scale), round(image.height / self.scale)
            ppm = b"P6\n%d %d\n255\n" % (image.width, image.height) + bytes(image.rgb)
            data = subprocess.run(["convert", "ppm:-", "-filter", "Triangle", "-resize", f"{width}x{height}!",
                                   "ppm:-"], input=ppm, capture_output=True, check=True, timeout=DEFAULT_TIMEOUT).stdout
            self._shrunk = (image, parse_ppm(data, image.light))
        grown = self.scale
        return [Line(round(line.top * grown), round(line.bottom * grown),
                     [Word(word.text, word.left * grown, word.top * grown, word.right * grown, word.bottom * grown)
                      for word in line.words])
                for line in super().read(self._shrunk[1], reading)]

    def request_close(self):
        """The compositor's close request (xdg_toplevel.close), as its close button sends."""
        self.compositor.swaymsg(f"[pid={self.process.pid}]", "kill")

    def started_processes(self):
        return []

    # -------------------------------------------------------- acting

    def _helper(self):
        if self.input is None:
            raise Failure("this session has no keyboard or pointer")
        return self.input

    def _move(self, x, y):
        """The pointer to the layout's logical pixel (x, y)."""
        output = self.compositor.output_rect()
        # In eighths of a pixel: at scale 2 a screenshot's pixel is half a logical one.
        fine = 8
        self._helper().send(f"move {round((x - output['x']) * fine)} {round((y - output['y']) * fine)} "
                            f"{output['width'] * fine} {output['height'] * fine}")

    def move_pointer_to(self, x, y):
        """The pointer to a pixel of the window's screenshots."""
        left, top, _, _ = self.content_rect()
        self._move(left + x / self.scale, top + y / self.scale)

    def click_at(self, x, y, button=1):
        self.move_pointer_to(x, y)
        # The helper holds it down itself, so a slow test cannot stretch the hold.
        self._helper().send(f"click {button} {round(HOLD * 1000)}")

    def right_click_at(self, x, y):
        self.click_at(x, y, button=3)

    def park_pointer(self):
        output = self.compositor.output_rect()
        self._move(output["x"] + output["width"] - 1, output["y"] + output["height"] - 1)

    def type_text(self, text):
        if text:
            self._helper().send(f"type 40 {text}")

    def key(self, name):
        self._helper().send(f"key {name} {round(HOLD * 1000)}")

    def clipboard(self, primary=False):
        """What a paste in another program would get (a middle click's, with
        primary); None when nobody holds the selection."""
        result = subprocess.run(["wl-paste", "--no-newline"] + (["--primary"] if primary else []), env=self.env(),
                                capture_output=True, timeout=DEFAULT_TIMEOUT)
        return result.stdout.decode() if result.returncode == 0 else None

    def set_clipboard(self, text, primary=False):
        """Puts text on the clipboard (or PRIMARY) as another program would;
        wl-copy stays to hand it out until someone else takes the selection."""
        if self.clipboard_owner is not None:
            self.clipboard_owner.close()
            self.clipboard_owner = None
        self.clipboard_owner = Daemon(self.workdir, "wl-copy.log", "wl-copy",
                                      ["wl-copy", "--foreground"] + (["--primary"] if primary else []) + ["--", text],
                                      10, self.env(), politely=True,
                                      ready=lambda owner: self.clipboard(primary) == text)
