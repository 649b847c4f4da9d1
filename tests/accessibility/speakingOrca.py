#!/usr/bin/python3
"""Runs Orca, the screen reader, with each utterance written to stdout as one
line, "SPEECH OUTPUT: '...'" with line breaks in it as "\\n". Orca logs its
speech whether or not a speech server is there; its debug file would hold it
back in a buffer.

Usage: speakingOrca.py [ORCA OPTIONS]   (run in the desktop's environment)
"""

import logging
import runpy
import sys


class OneLine(logging.Formatter):
    def format(self, record):
        return record.getMessage().replace("\n", "\\n")


handler = logging.StreamHandler(sys.stdout)
handler.setFormatter(OneLine())
logging.getLogger("speech").addHandler(handler)
sys.argv = ["orca", *sys.argv[1:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
