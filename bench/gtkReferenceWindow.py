#!/usr/bin/python3
"""A GTK 3 window of digitshifter's shape, the yardstick for what a screen
reader says and how soon: the same labels, entries (named by their
placeholders), buttons and messages. A message is made known the way a GTK
program can without moving the focus: a label of the notification role is
shown anew with it. Run, Change X and Change Y act as digitshifter's do.

Usage: gtkReferenceWindow.py   (in a desktop's environment; on the accessibility
bus it goes by the name digitshifter-gtk, so that a screen reader keeps the
two programs apart)
"""

import re
import threading

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, GLib, Gtk  # noqa: E402

INTEGER = re.compile(r"[+-]?[0-9]+")
APPLICATION = "digitshifter-gtk"


def parasitic(start, n):
    """The smallest N-parasitic number at or above start, by the plain scan."""
    candidate = max(start, 0)
    while True:
        text = str(candidate)
        if str(candidate * n) == text[-1] + text[:-1]:
            return candidate
        candidate += 1


class ReferenceWindow(Gtk.Window):
    def __init__(self):
        super().__init__(title="digitshifter")
        self.values = {"x": 1, "n": 1}
        self.running = False
        self.error = Gtk.Label(label="Errors will appear here")
        self.result = Gtk.Label(label="Result will appear here")
        self.x_label = Gtk.Label(label="X: 1")
        self.n_label = Gtk.Label(label="N: 1")
        self.x_entry = self.entry("Input X value here")
        self.n_entry = self.entry("Input N entry here")
        # Hidden until a message comes; shown anew with each.
        self.notification = Gtk.Label()
        self.notification.get_accessible().set_role(Atk.Role.NOTIFICATION)
        self.notification.set_no_show_all(True)
        self.news = []

        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4, margin=8)
        for widget in (self.error, Gtk.Label(label="Current Values"), self.x_label, self.n_label):
            box.pack_start(widget, False, False, 0)
        box.pack_start(Gtk.Box(), True, True, 0)
        for hint in ("The X Value is where the calculation should start",
                     "Leave it empty if you want it to start from 1"):
            box.pack_start(Gtk.Label(label=hint), False, False, 0)
        for entry, caption, key, label in ((self.x_entry, "Change X", "x", self.x_label),
                                           (self.n_entry, "Change Y", "n", self.n_label)):
            row = Gtk.Grid(column_homogeneous=True, column_spacing=8)
            button = Gtk.Button(label=caption)
            action = self.change_action(entry, key, label)
            button.connect("clicked", action)
            entry.connect("activate", action)
            row.attach(entry, 0, 0, 1, 1)
            row.attach(button, 1, 0, 1, 1)
            box.pack_start(row, False, False, 0)
        run = Gtk.Button(label="Run")
        run.connect("clicked", self.run)
        box.pack_start(run, False, False, 0)
        box.pack_start(self.result, False, False, 0)
        box.pack_start(self.notification, False, False, 0)
        self.add(box)
        self.connect("destroy", Gtk.main_quit)

    @staticmethod
    def entry(placeholder):
        entry = Gtk.Entry(placeholder_text=placeholder)
        entry.get_accessible().set_name(placeholder)
        return entry

    def set_text(self, label, text):
        """A label's new text, told as a message once the round is over."""
        label.set_text(text)
        if not self.news:
            GLib.idle_add(self.announce)
        self.news.append(label)

    def announce(self):
        order = [self.error, self.x_label, self.n_label, self.result]
        lines = [label.get_text() for label in order if label in self.news]
        self.news = []
        self.notification.hide()
        self.notification.set_text("\n".join(lines))
        self.notification.show()
        return GLib.SOURCE_REMOVE

    def change_action(self, entry, key, label):
        def change(_widget):
            text = entry.get_text()
            if not INTEGER.fullmatch(text) or not -2**63 <= int(text) < 2**63:
                self.set_text(self.error, "Not a number")
            elif int(text) == 0:
                self.set_text(self.error, "Can not be 0")
            else:
                self.values[key] = int(text)
                self.set_text(self.error, "No Errors")
                self.set_text(label, f"{key.upper()}: {self.values[key]}")
        return change

    def run(self, _button):
        if self.running:
            self.set_text(self.error, "Already running calculation")
            return
        self.running = True
        self.set_text(self.result, "Calculating...")
        x, n = self.values["x"], self.values["n"]

        def search():
            found = parasitic(x, n) if 1 <= n <= 9 else None
            GLib.idle_add(self.finished, n, found)
        threading.Thread(target=search, daemon=True).start()

    def finished(self, n, found):
        self.set_text(self.result, f"Smallest {n}-parasitic number: {found}" if found is not None else "None")
        self.set_text(self.error, "No Errors related to calculations")
        self.running = False
        return GLib.SOURCE_REMOVE


def main():
    GLib.set_prgname(APPLICATION)
    window = ReferenceWindow()
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
