"""What the window benchmarks share: RUNS, how many of each case (10 unless
given), and BUILD, the build folder (the clone's build/ unless given), on
their command lines, and how they print a median with its spread."""

import os
import statistics

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def runs_and_build(parser):
    parser.add_argument("runs", nargs="?", type=int, default=10)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))


def summary(values, digits=1):
    """median (min–max)"""
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"
