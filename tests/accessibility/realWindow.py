"""The real digitshifter window on an AtspiDesktop: started with Mesa's
software OpenGL, found on the accessibility bus and on the X server, given
the X input focus, driven by real X input (xdotool) and closed the way a
window manager closes it.

    with AtspiDesktop(workdir) as desktop:
        window = RealWindow(desktop, program)
        window.key("Tab")
        window.close()   # fails on a non-zero exit or anything printed
"""

import subprocess

from tests.accessibility.atspiDesktop import WAIT_SECONDS, role_name
from tests.support.polling import Failure, poll
from tests.support.xserver import send_delete_window

TITLE = "digitshifter"
# How long a click or key stays down: as long as a person's, yet below the
# toolkit's key repeat delay (0.275 s).
HOLD = 0.15


def program_environment(environment):
    # Xvfb has no GPU: Mesa's software renderer.
    return dict(environment, LIBGL_ALWAYS_SOFTWARE="1")


def mapped_window(pid, environment, is_running):
    """The id of the program's mapped X window, once there is one."""
    def found():
        if not is_running():
            raise Failure("the program ended before it showed a window")
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=environment,
                                 capture_output=True, timeout=WAIT_SECONDS).stdout.split()
        return windows[0].decode() if windows else None
    return poll(found, WAIT_SECONDS, "the program's window to be mapped", interval=0.01)


def press_key(environment, name):
    """Presses and releases a key on the X server of environment, held as a
    person holds it, in one xdotool run so that a slow start of xdotool
    cannot stretch the hold."""
    xdotool(environment, "keydown", name, "sleep", str(HOLD), "keyup", name)


def xdotool(environment, *args):
    result = subprocess.run(["xdotool", *args], env=environment, capture_output=True, timeout=WAIT_SECONDS)
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.decode(errors='replace')}")


class RealWindow:
    def __init__(self, desktop, program, environment=None, application=TITLE):
        """application: the name the program goes by on the accessibility bus."""
        self.desktop = desktop
        self.name = application
        self.environment = environment or desktop.environment
        self.program = desktop.start_program([program], program_environment(self.environment))
        self.application = desktop.wait_for_application(application)
        self.window = mapped_window(self.program.process.pid, self.environment,
                                    lambda: self.program.process.poll() is None)
        # No window manager runs: the window is given the keyboard as one would give it.
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *args):
        xdotool(self.environment, *args)

    def key(self, name):
        press_key(self.environment, name)

    def type_text(self, text):
        for character in text:
            self.key(character)

    def click_at(self, x, y, button=1):
        """A click at a point of the screen, left unless told."""
        self.xdotool("mousemove", str(x), str(y), "mousedown", str(button), "sleep", str(HOLD), "mouseup",
                     str(button))

    def click_on(self, accessible, button=1):
        """A click in the middle of an object, where AT-SPI says it is."""
        from gi.repository import Atspi
        box = accessible.get_extents(Atspi.CoordType.SCREEN)
        if box.width <= 0 or box.height <= 0:
            raise Failure(f"{role_name(accessible)} has no extents: {box.x, box.y, box.width, box.height}")
        self.click_at(box.x + box.width // 2, box.y + box.height // 2, button)

    def close(self):
        """Closes the window as a window manager would; the program must end
        by itself with status 0, having printed nothing, and leave the
        accessibility bus."""
        send_delete_window(self.environment["DISPLAY"], int(self.window))
        process = self.program.process
        poll(lambda: process.poll() is not None, WAIT_SECONDS, "the program to end after its window was closed",
             pump=self.desktop.pump)
        printed = []
        while (line := self.program.read_line()) is not None:
            printed.append(line)
        errors = self.program.errors()
        if process.returncode != 0 or printed or errors:
            raise Failure(f"the program ended with status {process.returncode}, stdout {printed}, "
                          f"stderr:\n{errors}")
        poll(lambda: all(application.get_name() != self.name for application in self.desktop.applications()),
             WAIT_SECONDS, "the application to leave the accessibility bus", interval=0.01)
        self.desktop.known_applications.remove(self.application)
