"""The tests' keyboard and pointer on a Wayland compositor: waylandInput (the
C helper beside this file, built by CMake with the tests) run for a whole
session and fed one command a line."""

import contextlib
import os
import subprocess

from windowDriver import DEFAULT_TIMEOUT, Failure
from xserver import die_with_parent, end_group, logged, read_line


class VirtualInput:
    def __init__(self, helper, workdir, env):
        self.log = open(os.path.join(workdir, "waylandInput.log"), "wb")
        self.process = subprocess.Popen([helper], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, bufsize=0, start_new_session=True,
                                        preexec_fn=die_with_parent)
        try:
            self._expect("ready", "start")
        except BaseException:
            self.close()
            raise

    def _expect(self, answer, what):
        said = read_line(self.process.stdout.fileno(), self.process, DEFAULT_TIMEOUT, "waylandInput", self.log)
        if said != answer:
            raise Failure(f'waylandInput, asked to {what}, said "{said}"')

    def send(self, command):
        """Sends one command and waits until the compositor has it."""
        if "\n" in command:
            raise Failure(f"a command is one line: {command!r}")
        try:
            self.process.stdin.write(command.encode() + b"\n")
        except BrokenPipeError:
            raise Failure("waylandInput has ended:\n" + logged(self.log)) from None
        self._expect("ok", command)

    def close(self):
        with contextlib.suppress(OSError):
            self.process.stdin.close()
        end_group(self.process, politely=True)
        self.process.stdout.close()
        self.log.close()
