"""The window's widgets as a screen reader meets them through AT-SPI, checked
on the stand-in window (standInWindow.cpp) in a private desktop.

Usage: /usr/bin/python3 -m tests.accessibility.accessibilityScenarios --program STAND_IN SCENARIO
"""

import os
import subprocess
import sys

from tests.accessibility.atspiDesktop import (Program, SessionBus, XDisplay, adopt_orphans, bare_session_bus,
                                              descendants, dump_tree, format_tree, private_environment, role_name,
                                              run_scenarios, text_of)
from tests.accessibility.widgetTree import TITLE, check_equal, find, first_tree, states
from tests.support.polling import Failure

FIRST_TREE = first_tree()


def start(desktop, program):
    """The stand-in and its application on the accessibility bus."""
    stand_in = desktop.start_program([program])
    said = stand_in.read_line()
    if said != "accessibility on":
        raise Failure(f'the stand-in said "{said}", not "accessibility on"; stderr:\n{stand_in.errors()}')
    return stand_in, desktop.wait_for_application(TITLE)


def finish(stand_in):
    status = stand_in.finish()
    errors = stand_in.errors()
    if status != 0 or errors:
        raise Failure(f"the stand-in ended with status {status}; stderr:\n{errors}")


def tree(desktop, program):
    stand_in, application = start(desktop, program)
    check_equal("toolkit", (application.get_toolkit_name(), application.get_toolkit_version()),
                ("digitshifter-toolkit", "0.1.0"))
    dumped = format_tree(dump_tree(application))
    if dumped != FIRST_TREE:
        raise Failure(f"the tree differs:\n{dumped}\n\nexpected:\n{FIRST_TREE}")
    finish(stand_in)


def extents(desktop, program):
    from gi.repository import Atspi
    stand_in, application = start(desktop, program)
    frame = application.get_child_at_index(0)
    x_entry = find(application, "text")

    def box(accessible, coordinates):
        rect = accessible.get_extents(coordinates)
        return (rect.x, rect.y, rect.width, rect.height)
    screen, window = Atspi.CoordType.SCREEN, Atspi.CoordType.WINDOW
    check_equal("the frame on screen", box(frame, screen), (100, 50, 400, 340))
    check_equal("the frame in its window", box(frame, window), (0, 0, 400, 340))
    check_equal("the X entry on screen", box(x_entry, screen), (108, 254, 188, 24))
    check_equal("the X entry in the window", box(x_entry, window), (8, 204, 188, 24))
    # Containers have no extents of their own here: they span their children.
    check_equal("the X row", box(x_entry.get_parent(), window), (8, 204, 384, 24))
    check_equal("the content", box(frame.get_child_at_index(0), window), (8, 8, 384, 304))

    # From the frame down to the entry, one level at a time, as a screen reader follows the pointer.
    point = frame
    for _ in range(3):
        point = point.get_accessible_at_point(113, 259, screen)
        if point is None:
            raise Failure("nothing at the X entry's place")
    check_equal("at the X entry's place", (role_name(point), point.get_name()), ("text", "Input X value here"))

    with desktop.listen("object:bounds-changed") as events:
        stand_in.command("extents run 8 300 100 30")
        events.wait_for(lambda event: event.name == "Run", "bounds-changed from Run")
    check_equal("Run moved", box(find(application, "push button", "Run"), window), (8, 300, 100, 30))
    stand_in.command("window 200 120 400 340")
    check_equal("the X entry with the window moved", box(x_entry, screen), (208, 324, 188, 24))
    finish(stand_in)


def click_action(desktop, program):
    stand_in, application = start(desktop, program)
    for caption in ("Run", "Change X", "Change Y"):
        button = find(application, "push button", caption)
        check_equal(f"{caption}'s action", button.get_action_name(0), "click")
        if not button.do_action(0):
            raise Failure(f"{caption}'s click was refused")
        stand_in.expect(f"pressed {caption}")
    finish(stand_in)


def editable_text(desktop, program):
    stand_in, application = start(desktop, program)
    x_entry = find(application, "text")
    # Each edit: the call, the entry's text after it, the text-changed events it gives.
    edits = (
        (lambda: x_entry.set_text_contents("42"), "42", [("insert", 0, 2, "42")]),
        (lambda: x_entry.insert_text(0, "1", 1), "142", [("insert", 0, 1, "1")]),
        (lambda: x_entry.delete_text(1, 2), "12", [("delete", 1, 1, "4")]),
        (lambda: x_entry.set_text_contents(""), "", [("delete", 0, 2, "12")]),
    )
    with desktop.listen("object:text-changed") as events:
        for edit, text, changes in edits:
            edit()
            stand_in.expect(f"entry-text xEntry {text}".rstrip())
            check_equal("the entry's text", text_of(x_entry), text)
            for kind, start_offset, length, changed in changes:
                event = events.wait_for(lambda event: event.type.startswith("object:text-changed"))
                check_equal("the text change", (event.type, event.detail1, event.detail2, event.data),
                            (f"object:text-changed:{kind}", start_offset, length, changed))
    # Typing reaches AT-SPI as the characters typed, and the caret after them.
    with desktop.listen("object:text-changed", "object:text-caret-moved") as events:
        stand_in.command("set xEntry 1")
        stand_in.command("set xEntry 10")
        event = events.wait_for(lambda event: event.type == "object:text-changed:insert" and event.data == "0")
        check_equal("the typed character's place", event.detail1, 1)
        events.wait_for(lambda event: event.type == "object:text-caret-moved" and event.detail1 == 2,
                        "the caret after the typed character")
    check_equal("the caret", x_entry.get_caret_offset(), 2)
    finish(stand_in)


def cursor_of(accessible):
    """(caret, selection count, the first selection's start and end, its text) through AtkText."""
    from gi.repository import Atspi
    count = Atspi.Text.get_n_selections(accessible)
    selected = Atspi.Text.get_selection(accessible, 0) if count else None
    bounds = (selected.start_offset, selected.end_offset) if selected else None
    text = Atspi.Text.get_text(accessible, *bounds) if bounds else None
    return Atspi.Text.get_caret_offset(accessible), count, bounds, text


def selection_calls(desktop, program):
    """A screen reader's caret, selection and editing calls on an entry that
    holds "héllo" (characters, not bytes), answered as a GTK entry answers
    them: one selection at most, added only where there is none, set only
    where there is one; the entry takes each at once, with its caret."""
    from gi.repository import Atspi
    stand_in, application = start(desktop, program)
    x_entry = find(application, "text")
    label = find(application, "label")
    stand_in.command("set xEntry héllo")
    # Each call: what it answers, the entry's caret and selection after it, and
    # what the stand-in's entry then holds (byte offsets: "é" is two bytes).
    calls = (
        ("remove with none", lambda: Atspi.Text.remove_selection(x_entry, 0), False, (5, 0, None, None), None),
        ("set with none", lambda: Atspi.Text.set_selection(x_entry, 0, 1, 3), False, (5, 0, None, None), None),
        ("add", lambda: Atspi.Text.add_selection(x_entry, 1, 3), True, (3, 1, (1, 3), "él"), "4 1"),
        ("add a second", lambda: Atspi.Text.add_selection(x_entry, 0, 1), False, (3, 1, (1, 3), "él"), None),
        ("set another", lambda: Atspi.Text.set_selection(x_entry, 1, 0, 1), False, (3, 1, (1, 3), "él"), None),
        ("set", lambda: Atspi.Text.set_selection(x_entry, 0, 4, 0), True, (0, 1, (0, 4), "héll"), "0 5"),
        ("remove", lambda: Atspi.Text.remove_selection(x_entry, 0), True, (4, 0, None, None), "5 5"),
        ("caret", lambda: Atspi.Text.set_caret_offset(x_entry, 2), True, (2, 0, None, None), "3 3"),
        ("caret past the end", lambda: Atspi.Text.set_caret_offset(x_entry, 99), True, (5, 0, None, None), "6 6"),
        ("a label's caret", lambda: Atspi.Text.set_caret_offset(label, 1), False, (5, 0, None, None), None),
    )
    for what, call, answer, after, cursor in calls:
        check_equal(f"the answer to {what}", bool(call()), answer)
        if cursor is not None:
            stand_in.expect(f"entry-cursor xEntry {cursor}")
        check_equal(f"the caret and selection after {what}", cursor_of(x_entry), after)

    # Edits move the caret as a GTK entry's do: an insertion leaves it after
    # the inserted text, a deletion before the caret takes it along.
    edits = (
        ("insert", lambda: x_entry.insert_text(1, "ab", 2), "habéllo", 3),
        ("delete before the caret", lambda: x_entry.delete_text(0, 1), "abéllo", 2),
        ("delete after it", lambda: x_entry.delete_text(4, -1), "abél", 2),
    )
    for what, edit, text, caret in edits:
        edit()
        stand_in.expect(f"entry-text xEntry {text}")
        check_equal(f"after {what}", (text_of(x_entry), Atspi.Text.get_caret_offset(x_entry)), (text, caret))

    # Copy and cut put the characters on the clipboard; a paste comes later, at
    # the place asked for, before the caret there.
    x_entry.copy_text(1, 3)
    stand_in.expect("copied bé")
    x_entry.cut_text(0, 1)
    stand_in.expect("copied a")
    stand_in.expect("entry-text xEntry bél")
    stand_in.command("clipboard 42")
    x_entry.paste_text(1)
    stand_in.expect("entry-text xEntry b42él")
    check_equal("after the paste", (text_of(x_entry), Atspi.Text.get_caret_offset(x_entry)), ("b42él", 1))
    finish(stand_in)


def label_announced(desktop, program):
    stand_in, application = start(desktop, program)
    notification = find(application, "notification")
    types = ("object:text-changed", "object:property-change:accessible-name", "object:announcement",
             "object:state-changed:showing")
    with desktop.listen(*types) as events:
        # Two labels changed in one round: each tells its change, the notification says both in window order.
        stand_in.command("set x X: 5 && set error No Errors")
        expected = [
            ("object:text-changed:delete", "label", 0, 23, "Errors will appear here"),
            ("object:text-changed:insert", "label", 0, 9, "No Errors"),
            ("object:property-change:accessible-name", "label", 0, 0, "No Errors"),
            ("object:text-changed:delete", "label", 0, 4, "X: 1"),
            ("object:text-changed:insert", "label", 0, 4, "X: 5"),
            ("object:property-change:accessible-name", "label", 0, 0, "X: 5"),
            ("object:property-change:accessible-name", "notification", 0, 0, "No Errors\nX: 5"),
            ("object:state-changed:showing", "notification", 1, 0, 0),
        ]
        for wanted in expected:
            event = events.wait_for(lambda event: True, f"{wanted[0]} {wanted[4]!r}")
            check_equal("event", (event.type, event.role, event.detail1, event.detail2, event.data), wanted)
        check_equal("the notification", (notification.get_name(), "showing" in states(notification)),
                    ("No Errors\nX: 5", True))

        # Each message shows the notification anew, hidden and then shown with
        # it; a label set again to the text it has is news again (a second
        # refusal), told without a text change.
        for command, message in (("set result Calculating...", "Calculating..."),
                                 ("set error No Errors", "No Errors")):
            stand_in.command(command)
            events.wait_for(lambda event: event.type == "object:state-changed:showing" and event.detail1 == 0,
                            f"the notification hidden for {message!r}")
            shown = events.wait_for(lambda event: event.type == "object:state-changed:showing", "it shown again")
            check_equal("shown with", (shown.detail1, notification.get_name()), (1, message))

        # Not told: an entry's text, a label emptied. Only the notification
        # shows a message: ATK's announcement beside it would be heard twice.
        stand_in.command("set xEntry 7")
        stand_in.command("set error")
        stand_in.command("set n N: 2")
        shown = events.wait_for(lambda event: event.type == "object:state-changed:showing" and event.detail1 == 1)
        check_equal("the only message", notification.get_name(), "N: 2")
        announcements = events.take(lambda event: event.type == "object:announcement")
        check_equal("announcements", announcements, [])
    finish(stand_in)


def focus_moves(desktop, program):
    stand_in, application = start(desktop, program)
    x_entry, n_entry = find(application, "text"), find(application, "text", index=1)
    run = find(application, "push button", "Run")
    with desktop.listen("object:state-changed:focused", "focus:") as events:
        # Each move: the command, then (object, focused) in the order told.
        moves = (
            ("focus xEntry", [(x_entry, 1)]),
            ("focus run", [(x_entry, 0), (run, 1)]),
            ("focus none", [(run, 0)]),
        )
        for command, changes in moves:
            stand_in.command(command)
            for accessible, focused in changes:
                event = events.wait_for(lambda event: event.type == "object:state-changed:focused")
                check_equal(f"after {command}", (event.source, event.detail1), (accessible, focused))
                if focused:
                    events.wait_for(lambda event: event.type == "focus:" and event.source == accessible,
                                    f"the focus: event after {command}")
                check_equal(f"{role_name(accessible)}'s focused state", "focused" in states(accessible),
                            bool(focused))

        # A screen reader moves the focus: the window is asked, and the move told.
        if not n_entry.grab_focus():
            raise Failure("grab_focus on the N entry was refused")
        stand_in.expect("focus nEntry")
        event = events.wait_for(lambda event: event.type == "object:state-changed:focused")
        check_equal("focus moved to", (event.source, event.detail1), (n_entry, 1))
        if find(application, "label", "X: 1").grab_focus():
            raise Failure("a label took the focus")
    finish(stand_in)


def next_events(events, count):
    """The next count events, in order, as (type, role, detail1)."""
    return [(event.type, event.role, event.detail1)
            for event in (events.wait_for(lambda event: True) for _ in range(count))]


def window_activation(desktop, program):
    types = ("window:create", "window:activate", "window:deactivate", "object:state-changed:active",
             "object:state-changed:focused")
    with desktop.listen(*types) as events:
        stand_in, application = start(desktop, program)
        frame = application.get_child_at_index(0)
        created = events.wait_for(lambda event: event.type == "window:create", "window:create")
        check_equal("created", (created.source, created.data), (frame, TITLE))
        events.wait_for(lambda event: event.type == "window:activate" and event.source == frame)

        stand_in.command("focus xEntry")
        events.wait_for(lambda event: event.type == "object:state-changed:focused" and event.detail1 == 1)
        # The focus goes before the window, and comes back after it.
        stand_in.command("active 0")
        check_equal("events on deactivation", next_events(events, 3),
                    [("object:state-changed:focused", "text", 0), ("object:state-changed:active", "frame", 0),
                     ("window:deactivate", "frame", 0)])
        check_equal("the inactive frame's states", "active" in states(frame), False)
        stand_in.command("active 1")
        check_equal("events on activation", next_events(events, 3),
                    [("object:state-changed:active", "frame", 1), ("window:activate", "frame", 0),
                     ("object:state-changed:focused", "text", 1)])
    finish(stand_in)


def key_consumed(desktop, program):
    from gi.repository import Atspi
    stand_in, application = start(desktop, program)
    check_equal("with no key listener", stand_in.command("key press 97 0 38 a"), ["key passed"])

    seen = []

    def on_key(event):
        seen.append((event.type, event.id, event.hw_code, event.modifiers, event.event_string))
        return event.id == ord("a")
    listener = Atspi.DeviceListener.new(on_key)
    kinds = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
    sync = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
    # One registration per modifier mask, as Orca does for each of its own.
    # at-spi2-registryd 2.46 answers FALSE even when the listener is in place.
    control = 1 << Atspi.ModifierType.CONTROL
    for mask in (0, control):
        Atspi.register_keystroke_listener(listener, None, mask, kinds, sync)
    desktop.settle()
    pressed, released = Atspi.EventType.KEY_PRESSED_EVENT, Atspi.EventType.KEY_RELEASED_EVENT
    # Each key: the command, what the window is told, what the listener saw.
    keys = (
        ("key press 97 0 38 a", "key consumed", (pressed, 97, 38, 0, "a")),
        ("key release 97 0 38 a", "key consumed", (released, 97, 38, 0, "a")),
        ("key press 98 0 56 b", "key passed", (pressed, 98, 56, 0, "b")),
        # Keys that type nothing visible go by their keysym's name, as from GTK.
        ("key press 65289 0 23", "key passed", (pressed, 65289, 23, 0, "Tab")),
        ("key press 32 0 65  ", "key passed", (pressed, 32, 65, 0, "space")),
        # Control: the state passes through, and the text is kept.
        ("key press 97 4 38 \x01", "key consumed", (pressed, 97, 38, 4, "\x01")),
    )
    for command, answer, expected in keys:
        check_equal(command, stand_in.command(command), [answer])
        check_equal(f"the listener after {command}", seen.pop(0) if seen else None, expected)
    for mask in (0, control):
        Atspi.deregister_keystroke_listener(listener, None, mask, kinds)
    desktop.settle()
    check_equal("with the listener gone", stand_in.command("key press 97 0 38 a"), ["key passed"])
    finish(stand_in)


def orca_speaks(desktop, program):
    """Orca says a new message without the focus moving. Orca 43 (Debian 12)
    ignores text changes of labels that do not have the focus, and has no
    handler for ATK's announcement, but speaks a notification that shows, as
    Orca 48 does, once."""
    orca = desktop.start_orca()
    stand_in, application = start(desktop, program)
    orca.says("digitshifter frame.", "the window came")
    stand_in.command("focus xEntry")
    orca.says("Input X value here text.", "the focus moved")
    stand_in.command("set result Smallest 4-parasitic number: 102564 && set error No Errors related to calculations")
    orca.says("notification No Errors related to calculations\\nSmallest 4-parasitic number: 102564.",
              "the messages changed")
    stand_in.command("set result Calculating...")
    orca.says("notification Calculating...", "the result line changed")
    finish(stand_in)


def menu_item(caption, enabled=True):
    shown = "enabled focusable selectable sensitive showing visible" if enabled else "focusable selectable showing visible"
    return f'  menu item "{caption}" actions=[\'click\'] [{shown}] <Accessible Action Collection Component>'


# Nothing highlighted yet: the menu itself has the focus.
POPUP_MENU = 'popup menu "" [enabled focusable focused sensitive showing visible] <Accessible Collection Component>'
# Each menu: the commands that open it, its items (caption, enabled), and its
# place on screen (the stand-in draws it at 20, 12 from its owner, in a window at 100, 50).
MENUS = (
    ("set xEntry 123 && menu xEntry",
     [("Cut", True), ("Copy", True), ("Paste", False), ("Delete", True), ("Select All", False)], (128, 266, 120, 120)),
    ("set xEntry && menu xEntry",
     [("Cut", False), ("Copy", False), ("Paste", False), ("Delete", False), ("Select All", False)], (128, 266, 120, 120)),
    ("set result Smallest 4-parasitic number: 102564 && menu result", [("Copy", True)], (128, 350, 120, 24)),
)


def frame_children(frame):
    return [role_name(frame.get_child_at_index(index)) for index in range(frame.get_child_count())]


def open_menu(desktop, stand_in, frame, commands):
    """Opens a menu and returns it once AT-SPI has been told it came."""
    with desktop.listen("object:children-changed") as events:
        stand_in.command(commands)
        added = events.wait_for(lambda event: event.type == "object:children-changed:add", "the menu added")
    check_equal("added", (added.source, added.detail1, role_name(added.data)), (frame, 2, "popup menu"))
    return added.data


def menu_tree(desktop, program):
    from gi.repository import Atspi
    stand_in, application = start(desktop, program)
    frame = application.get_child_at_index(0)
    for commands, items, place in MENUS:
        stand_in.command("menukey escape")
        menu = open_menu(desktop, stand_in, frame, commands)
        expected = "\n".join([POPUP_MENU] + [menu_item(caption, enabled) for caption, enabled in items])
        dumped = format_tree(dump_tree(menu))
        if dumped != expected:
            raise Failure(f"after {commands} the menu differs:\n{dumped}\n\nexpected:\n{expected}")
        check_equal("the frame's children", frame_children(frame), ["filler", "notification", "popup menu"])
        screen = Atspi.CoordType.SCREEN
        box = menu.get_extents(screen)
        check_equal(f"the menu's place after {commands}", (box.x, box.y, box.width, box.height), place)
        last = menu.get_child_at_index(len(items) - 1)
        box = last.get_extents(screen)
        check_equal("the last item's place", (box.x, box.y, box.width, box.height),
                    (place[0], place[1] + place[3] - 24, 120, 24))
        # The menu lies over the widgets: a point in it is in it, down to the item.
        point = frame.get_accessible_at_point(box.x + 5, box.y + 5, screen).get_accessible_at_point(
            box.x + 5, box.y + 5, screen)
        check_equal("at the last item's place", point, last)

    # Closed, it leaves the tree, and a screen reader's cache is told.
    with desktop.listen("object:children-changed", "object:state-changed:showing") as events:
        stand_in.command("menukey escape")
        hidden = events.wait_for(lambda event: event.type == "object:state-changed:showing", "the menu hidden")
        removed = events.wait_for(lambda event: event.type == "object:children-changed:remove", "the menu removed")
    check_equal("hidden", (hidden.role, hidden.detail1), ("popup menu", 0))
    check_equal("removed", (removed.source, removed.detail1), (frame, 2))
    check_equal("the frame's children, closed", frame_children(frame), ["filler", "notification"])
    finish(stand_in)


def menu_chosen(desktop, program):
    """The bridge answers a click before it passes it on, so what counts is
    what the window is told."""
    stand_in, application = start(desktop, program)
    frame = application.get_child_at_index(0)
    # Each: the commands that open the menu, the item clicked, whether it is chosen.
    clicks = (
        ("set xEntry 123 && menu xEntry", "Copy", True),
        ("menu xEntry", "Paste", False),
        ("set result Smallest 4-parasitic number: 102564 && menu result", "Copy", True),
        ("set result && menu result", "Copy", False),
    )
    for commands, caption, chosen in clicks:
        menu = open_menu(desktop, stand_in, frame, commands)
        item = find(menu, "menu item", caption)
        check_equal(f"{caption}'s action", (item.get_n_actions(), item.get_action_name(0)), (1, "click"))
        with desktop.listen("object:children-changed") as events:
            item.do_action(0)
            if not chosen:
                # Greyed out: nothing chosen, the menu stays.
                check_equal(f"{caption} clicked after {commands}", stand_in.command("menukey escape"), [])
                events.wait_for(lambda event: event.type == "object:children-changed:remove", "the menu closed")
                continue
            stand_in.expect(f"chose {caption}")
            events.wait_for(lambda event: event.type == "object:children-changed:remove" and event.source == frame,
                            f"the menu leaving the tree after {caption}")
        check_equal("the frame's children", frame_children(frame), ["filler", "notification"])
        check_equal(f"{caption}'s states once gone", states(item), {"defunct"})
        # An item of a menu that is gone chooses nothing.
        item.do_action(0)
        check_equal(f"{caption} clicked once its menu had gone", stand_in.command("menukey escape"), [])
    finish(stand_in)


def menu_focus(desktop, program):
    stand_in, application = start(desktop, program)
    stand_in.command("set xEntry 123")
    with desktop.listen("object:state-changed:focused", "focus:") as events:
        # Each step: the command, then (role, name, focused) in the order told.
        steps = (
            ("focus xEntry", [("text", "Input X value here", 1)]),
            # The Menu key: its first enabled item highlighted.
            ("menu xEntry keyboard", [("text", "Input X value here", 0), ("menu item", "Cut", 1)]),
            ("menukey down", [("menu item", "Cut", 0), ("menu item", "Copy", 1)]),
            # Paste and Select All are greyed out: passed over.
            ("menukey down", [("menu item", "Copy", 0), ("menu item", "Delete", 1)]),
            ("menukey down", [("menu item", "Delete", 0), ("menu item", "Cut", 1)]),
            ("menukey end", [("menu item", "Cut", 0), ("menu item", "Delete", 1)]),
            ("menukey escape", [("menu item", "Delete", 0), ("text", "Input X value here", 1)]),
            # A right click: nothing highlighted, the menu itself has the focus.
            ("menu result", [("text", "Input X value here", 0), ("popup menu", "", 1)]),
            ("menukey down", [("popup menu", "", 0), ("menu item", "Copy", 1)]),
            ("menukey enter", [("menu item", "Copy", 0), ("text", "Input X value here", 1)]),
        )
        focused_now = None
        for command, changes in steps:
            stand_in.command(command)
            for role, name, focused in changes:
                event = events.wait_for(lambda event: event.type == "object:state-changed:focused",
                                        f"the focus after {command}")
                if not focused:
                    # A menu's object may be gone by the time the event is read: known by what it is.
                    check_equal(f"the focus leaving after {command}", (event.source, event.detail1),
                                (focused_now, 0))
                    continue
                check_equal(f"after {command}", (event.role, event.name, event.detail1), (role, name, 1))
                focused_now = event.source
                events.wait_for(lambda event: event.type == "focus:" and event.source == focused_now,
                                f"the focus: event after {command}")
                # The highlighted item is the menu's selected one.
                wanted = {"focused", "selected"} if role == "menu item" else {"focused"}
                check_equal(f"{name or role}'s states after {command}",
                            states(focused_now) & {"focused", "selected"}, wanted)
    finish(stand_in)


def orca_speaks_menu(desktop, program):
    """Orca speaks a menu item by its caption alone as the highlight comes to
    it, the popup menu as it opens with nothing highlighted, and the entry
    again once the menu closes."""
    orca = desktop.start_orca()
    stand_in, application = start(desktop, program)
    orca.says("digitshifter frame.", "the window came")
    # Each step: the command, what Orca says after it.
    steps = (
        ("focus xEntry", ["Input X value here text."]),
        ("set xEntry 123 && menu xEntry keyboard", ["Cut."]),
        ("menukey down", ["Copy."]),
        ("menukey down", ["Delete."]),
        ("menukey up", ["Copy."]),
        ("menukey escape", ["Input X value here text.", "123."]),
        ("set result Smallest 4-parasitic number: 102564 && menu result", ["popup menu."]),
        ("menukey down", ["Copy."]),
        ("menukey enter", ["Input X value here text.", "123."]),
    )
    for command, utterances in steps:
        stand_in.command(command)
        for utterance in utterances:
            orca.says(utterance, command)
    finish(stand_in)


def session_bus_only(desktop, program):
    """Without the root window's AT_SPI_BUS property the bus is found through
    org.a11y.Bus on the session bus."""
    subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], env=desktop.environment, check=True)
    stand_in, application = start(desktop, program)
    check_equal("found", application.get_name(), TITLE)
    finish(stand_in)


def check_silent(program, environment, workdir, case):
    """The stand-in starts without accessibility, says nothing else and starts nothing."""
    before = {pid for pid, _ in descendants()}
    stand_in = Program([program], environment, workdir, pump=lambda: None)
    try:
        said = stand_in.read_line()
        status = stand_in.finish()
        rest = stand_in.lines.get(timeout=5)
        new = [process for process in descendants() if process[0] not in before]
        problems = []
        if said != "accessibility off":
            problems.append(f'it said "{said}"')
        if rest is not None:
            problems.append(f'it went on to say "{rest}"')
        if status != 0:
            problems.append(f"exit status {status}")
        if stand_in.errors():
            problems.append("stderr:\n" + stand_in.errors())
        if new:
            problems.append(f"it left processes behind: {new}")
        if problems:
            raise Failure(f"{case}: " + "; ".join(problems))
    finally:
        stand_in.close()


def silent_without_bus(program, workdir):
    """No accessibility bus to be found, or one the bridge could not use:
    nothing printed, nothing started (libdbus would autolaunch a session bus
    in the first case). Needs no AT-SPI desktop, only its pieces."""
    adopt_orphans()
    display = XDisplay(workdir)
    bare_bus = standard_bus = None
    try:
        # A session bus that can start nothing: no org.a11y.Bus.
        bare_bus = bare_session_bus(workdir, display.name)
        # The standard one would start at-spi-bus-launcher when asked.
        standard_bus = SessionBus(workdir, private_environment(workdir, display.name), name="standard-bus")
        dead = "unix:path=" + os.path.join(workdir, "no-such-socket")

        def environment(bus=None, **extra):
            result = private_environment(workdir, display.name, bus)
            result.update(extra)
            return result
        # (case, environment, X root window property or None)
        cases = (
            # libdbus would autolaunch a session bus here, on the X display.
            ("no session bus", environment(), None),
            ("a session bus without an accessibility bus", environment(bare_bus.address), None),
            ("NO_AT_BRIDGE=1", environment(standard_bus.address, NO_AT_BRIDGE="1"), None),
            ("a stale AT_SPI_BUS_ADDRESS", environment(standard_bus.address, AT_SPI_BUS_ADDRESS=dead), None),
            ("a stale AT_SPI_BUS on the root window", environment(), dead),
        )
        for case, env, root_property in cases:
            xprop = ["xprop", "-root"] + (["-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", root_property]
                                          if root_property else ["-remove", "AT_SPI_BUS"])
            subprocess.run(xprop, env=environment(), check=True)
            check_silent(program, env, workdir, case)
    finally:
        for bus in (bare_bus, standard_bus):
            if bus:
                bus.close()
        display.close()


SCENARIOS = {
    "tree": tree,
    "extents": extents,
    "clickAction": click_action,
    "editableText": editable_text,
    "selectionCalls": selection_calls,
    "labelAnnounced": label_announced,
    "focusMoves": focus_moves,
    "windowActivation": window_activation,
    "keyConsumed": key_consumed,
    "orcaSpeaks": orca_speaks,
    "menuTree": menu_tree,
    "menuChosen": menu_chosen,
    "menuFocus": menu_focus,
    "orcaSpeaksMenu": orca_speaks_menu,
    "sessionBusOnly": session_bus_only,
}
WITHOUT_DESKTOP = {"silentWithoutBus": silent_without_bus}


def main():
    return run_scenarios(__doc__, SCENARIOS, WITHOUT_DESKTOP, "atspi-")


if __name__ == "__main__":
    sys.exit(main())
