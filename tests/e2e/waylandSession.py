"""The program on a headless Wayland compositor of its own, looked at as the
X11 tests look at it: sway (wlroots, headless backend, software renderer)
with grim for screenshots and swaymsg for the window tree and the close
request, or weston's headless backend, which offers no seat at all.

sway refuses to run as root, so it runs as nobody, in a runtime folder of
its own that the program (root, in CI) can still reach.
"""

import contextlib
import json
import os
import shutil
import subprocess
import time

from windowDriver import DEFAULT_TIMEOUT, Desktop, Failure, Pending, Session, parse_ppm, poll
from xserver import XDisplay, die_with_parent, end_group

SCREEN = (1024, 768)


def nobody():
    import pwd
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


class Compositor:
    """A headless compositor; `socket` is its WAYLAND_DISPLAY inside `runtime`."""

    def __init__(self, workdir, kind):
        self.kind = kind
        self.runtime = os.path.join(workdir, "wayland-runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "wayland-test"
        self.log = open(os.path.join(workdir, f"{kind}.log"), "wb")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime}
        if kind == "sway":
            uid, gid = nobody()
            os.chown(self.runtime, uid, gid)
            config = os.path.join(workdir, "sway.conf")
            with open(config, "w") as file:
                file.write(f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]}\nxwayland disable\n")
            os.chmod(config, 0o644)
            os.chmod(workdir, 0o755)
            env.update(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
            command = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups",
                       "sway", "--config", config]
        else:
            command = ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
                       f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0", "--no-config"]
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, start_new_session=True, preexec_fn=die_with_parent)
        def listening():
            if self.process.poll() is not None:
                self.log.flush()
                with open(self.log.name, "rb") as file:
                    raise Failure(f"{kind} ended at start:\n" + file.read().decode(errors="replace"))
            # sway names its socket itself, the first free wayland-N.
            sockets = [name for name in os.listdir(self.runtime)
                       if name.startswith("wayland-") and not name.endswith(".lock")]
            if not sockets or (kind == "sway" and not self.ipc_socket()):
                raise Pending(f"{kind} is not listening yet")
            self.socket = sockets[0]
            return True

        poll(listening)

    def ipc_socket(self):
        found = [name for name in os.listdir(self.runtime) if name.startswith("sway-ipc.")]
        return os.path.join(self.runtime, found[0]) if found else None

    def swaymsg(self, *args):
        done = subprocess.run(["swaymsg", "--socket", self.ipc_socket(), *args], capture_output=True,
                              timeout=DEFAULT_TIMEOUT)
        if done.returncode != 0:
            raise Failure(f"swaymsg {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode()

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

    def close(self):
        end_group(self.process, politely=True)
        self.log.close()


class WaylandSession(Session):
    """Session's looking and reading, on a Wayland compositor. `x_display`
    also starts an Xvfb and names it in DISPLAY, as on a desktop with
    XWayland, where the program must still choose Wayland."""

    def __init__(self, program, evidence=None, compositor="sway", x_display=False):
        super().__init__(program, evidence, Desktop())
        self.compositor_kind = compositor
        self.want_x_display = x_display
        self.compositor = None

    def __enter__(self):
        try:
            self.compositor = Compositor(self.workdir, self.compositor_kind)
            if self.want_x_display:
                self.display = XDisplay(self.workdir, SCREEN, DEFAULT_TIMEOUT)
            self._launch()
            if self.compositor_kind == "sway":
                self.window = poll(self._find_window)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        result = super().__exit__(kind, value, trace)
        if self.compositor is not None:
            self.compositor.close()
        return result

    def env(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS")}
        env["WAYLAND_DISPLAY"] = self.compositor.socket
        env["XDG_RUNTIME_DIR"] = self.compositor.runtime
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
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

    def geometry(self):
        rect = self.tree_node()["rect"]
        return rect["width"], rect["height"]

    def screenshot(self):
        rect = self.tree_node()["rect"]
        region = f"{rect['x']},{rect['y']} {rect['width']}x{rect['height']}"
        data = subprocess.run(["grim", "-t", "ppm", "-g", region, "-"], env=self.env(), capture_output=True,
                              check=True, timeout=DEFAULT_TIMEOUT).stdout
        return parse_ppm(data, self.light, self.desktop.zoom)

    def request_close(self):
        """The compositor's close request (xdg_toplevel.close), as its close button sends."""
        self.compositor.swaymsg(f"[pid={self.process.pid}]", "kill")

    def started_processes(self):
        return []
