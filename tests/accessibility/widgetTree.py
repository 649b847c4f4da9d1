"""The window's widget tree as AT-SPI gives it, the stand-in window's and
the real one's alike: the whole tree at start, as format_tree() writes it,
and the objects in it by role and name, with their states.
"""

from tests.accessibility.atspiDesktop import role_name
from tests.support.polling import Failure

TITLE = "digitshifter"
SHOWN = "enabled sensitive showing visible"
LABEL = f"[{SHOWN}] <Accessible Collection Component Text>"
FILLER = f'filler "" [{SHOWN}] <Accessible Collection Component>'
ENTRY_STATES = "editable enabled focusable{} sensitive showing single-line visible"
BUTTON = "actions=['click'] [enabled focusable sensitive showing visible] <Accessible Action Collection Component>"


def label(text, indent="      "):
    return f'{indent}label "{text}" text="{text}" {LABEL}'


def entry(placeholder, focused=False):
    shown = ENTRY_STATES.format(" focused" if focused else "")
    return (f"""        text "{placeholder}" text="" attributes={{'placeholder-text': '{placeholder}'}} [{shown}] """
            "<Accessible Collection Component EditableText Text>")


def first_tree(x_focused=False):
    """The whole tree at start, in window order (the stand-in window's and
    the real one's, where the X entry has the focus): the spacer is left
    out, the notification that carries messages comes last and hides
    until the first one; an entry is named by its placeholder."""
    return "\n".join([
        f'application "{TITLE}" [] <Accessible Collection>',
        f'  frame "{TITLE}" [active enabled resizable sensitive showing visible] <Accessible Collection Component>',
        f"    {FILLER}",
        label("Errors will appear here"),
        label("Current Values"),
        label("X: 1"),
        label("N: 1"),
        label("The X Value is where the calculation should start"),
        label("Leave it empty if you want it to start from 1"),
        f"      {FILLER}",
        entry("Input X value here", focused=x_focused),
        f'        push button "Change X" {BUTTON}',
        f"      {FILLER}",
        entry("Input N entry here"),
        f'        push button "Change Y" {BUTTON}',
        f'      push button "Run" {BUTTON}',
        label("Result will appear here"),
        '    notification "" [] <Accessible Collection>',
    ])


def find(root, role, name=None, index=0):
    """The index-th object under root (depth first) with the role (and name)."""
    found = []

    def walk(accessible):
        if role_name(accessible) == role and (name is None or accessible.get_name() == name):
            found.append(accessible)
        for child in range(accessible.get_child_count()):
            walk(accessible.get_child_at_index(child))
    walk(root)
    if len(found) <= index:
        raise Failure(f'no {role} "{name}" number {index + 1}')
    return found[index]


def check_equal(what, actual, expected):
    if actual != expected:
        raise Failure(f"{what}: got {actual!r}, expected {expected!r}")


def states(accessible):
    from gi.repository import Atspi
    return {Atspi.StateType(state).value_nick for state in accessible.get_state_set().get_states()}
