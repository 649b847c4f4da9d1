#!/usr/bin/python3
"""A GTK 3 window of the given size holding one focused entry of the given
size, where digitshifter's X entry sits: what the damage figures compare the
window with (bench/damageFigures.py).

usage: gtkEntryWindow.py WIDTH HEIGHT ENTRY_X ENTRY_Y ENTRY_WIDTH ENTRY_HEIGHT
"""

import argparse

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("width", "height", "entry_x", "entry_y", "entry_width", "entry_height"):
        parser.add_argument(name, type=int)
    given = parser.parse_args()
    width, height, x, y, entry_width, entry_height = (given.width, given.height, given.entry_x, given.entry_y,
                                                       given.entry_width, given.entry_height)
    window = Gtk.Window(title="GTK 3 entry")
    window.set_default_size(width, height)
    window.connect("destroy", Gtk.main_quit)
    place = Gtk.Fixed()
    entry = Gtk.Entry()
    entry.set_size_request(entry_width, entry_height)
    place.put(entry, x, y)
    window.add(place)
    window.show_all()
    entry.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
