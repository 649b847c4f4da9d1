#!/usr/bin/python3
"""Runs Orca, the screen reader, with each utterance written to stdout as one
line, "SPEECH OUTPUT: '...'": the words alone, without the voice they are
said in, line breaks in them as "\\n". Orca reports its speech whether or
not a speech server is there: up to Orca 43 to a log of its own, later only
as a debug message. Its debug file would hold that back in a buffer, and its
debug level would have it log (and ask the applications) far more, so the
debug messages are heard here before their level is looked at.

Usage: /usr/bin/python3 speakingOrca.py [ORCA OPTIONS]   (in the desktop's environment)
Debian's own interpreter: Orca and python3-gi are installed for it alone.
"""

import importlib.util
import logging
import re
import runpy
import sys
import threading

PREFIX = "SPEECH OUTPUT: '"
# What Orca puts after the words: the voice by name (Orca 43) or its
# settings, a dict or None. None of those has "' {" in it.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?(?: None| \{.*\})?", re.DOTALL)
written = threading.Lock()


def say(message):
    spoken = SPOKEN.fullmatch(message)
    if not spoken:
        return
    # A key's name comes with its locking state after it, blank when none.
    words = spoken.group(1).strip().replace("\n", "\\n")
    with written:
        sys.stdout.write(f"{PREFIX}{words}'\n")
        sys.stdout.flush()


class SpeechLog(logging.Handler):
    def emit(self, record):
        say(record.getMessage())


def hear_debug_messages(debug):
    print_message, print_tokens = debug.print_message, debug.print_tokens

    def heard_message(level, text, *rest, **named):
        if isinstance(text, str) and text.startswith(PREFIX):
            say(text)
        return print_message(level, text, *rest, **named)

    def heard_tokens(level, tokens, *rest, **named):
        if tokens and isinstance(tokens[0], str) and tokens[0].startswith(PREFIX):
            say(" ".join(map(str, tokens)))
        return print_tokens(level, tokens, *rest, **named)
    debug.print_message, debug.print_tokens = heard_message, heard_tokens


# Orca 43 logs its speech; later releases have no log for it.
if importlib.util.find_spec("orca.logger"):
    logging.getLogger("speech").addHandler(SpeechLog())
else:
    from orca import debug
    hear_debug_messages(debug)
sys.argv = ["orca", *sys.argv[1:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
