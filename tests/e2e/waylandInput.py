"""The tests' keyboard and pointer on a Wayland compositor: waylandInput (the
C helper beside this file, built by CMake with the tests) run for a whole
session and fed one command a line."""

from tests.e2e.windowDriver import DEFAULT_TIMEOUT
from tests.support.polling import Failure
from tests.support.xserver import Daemon


class VirtualInput(Daemon):
    def __init__(self, helper, workdir, env):
        super().__init__(workdir, "waylandInput.log", "waylandInput", [helper], DEFAULT_TIMEOUT, env,
                         politely=True, talks=True)
        if self.announced != "ready":
            self.close()
            raise Failure(f'waylandInput, asked to start, said "{self.announced}"')

    def offers(self, interface):
        """Whether the compositor has a global of this interface."""
        super().send(f"offers {interface}")
        said = self.read_line()
        if said not in ("ok", "error: not offered"):
            raise Failure(f'waylandInput, asked whether {interface} is offered, said "{said}"')
        return said == "ok"

    def send(self, command):
        """Sends one command and waits until the compositor has it."""
        if "\n" in command:
            raise Failure(f"a command is one line: {command!r}")
        super().send(command)
        said = self.read_line()
        if said != "ok":
            raise Failure(f'waylandInput, asked to {command}, said "{said}"')
