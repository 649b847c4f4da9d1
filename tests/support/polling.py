"""Failure, what a test raises when what it checks does not hold, and poll(),
the one way the tests wait for something to come true."""

import time


class Failure(AssertionError):
    pass


class Pending(Exception):
    """Raised by a probe that has not seen what it waits for yet: what it saw."""

    def __init__(self, seen):
        super().__init__(seen)
        self.seen = seen


def poll(probe, timeout, what=None, interval=None, pump=None):
    """Calls probe until it returns something true, and returns that; a
    Failure after timeout seconds, naming what was waited for and what the
    probe last saw (what it raised Pending with). pump, if given, is called
    before each try: AT-SPI's events are handled in this process, so a wait
    with a pump tries every 0.01 s, and every 0.1 s without."""
    if interval is None:
        interval = 0.01 if pump else 0.1
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        if pump:
            pump()
        try:
            result = probe()
            if result:
                return result
        except Pending as pending:
            seen = pending.seen
        if time.monotonic() >= deadline:
            waited = f" waiting for {what}" if what else ""
            saw = f"; last saw: {seen}" if seen is not None else ""
            raise Failure(f"gave up after {timeout:.0f} s{waited}{saw}")
        time.sleep(interval)
