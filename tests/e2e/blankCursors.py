"""A cursor theme whose every pointer is one transparent pixel. A headless
wlroots output has no cursor plane, so sway draws the pointer into the very
picture grim takes; with this theme (for sway and the program alike) the
screenshots hold only the window, as X11's do, while the pointer still
hovers and clicks where it is."""

import os
import struct

THEME = "blank"
# The names sway and GLFW ask for, in their newer and older spellings.
NAMES = ("left_ptr", "default", "text", "xterm", "crosshair", "pointer", "hand2", "ew-resize", "ns-resize",
         "nwse-resize", "nesw-resize", "sb_h_double_arrow", "sb_v_double_arrow", "all-scroll", "fleur",
         "not-allowed", "crossed_circle")
IMAGE_TYPE = 0xFFFD0002
NOMINAL_SIZE = 24


def xcursor():
    """An Xcursor file (Xcursor(3)) of one 1 x 1 image, fully transparent."""
    header_size, toc_entry, image_header = 16, 12, 36
    header = struct.pack("<4sIII", b"Xcur", header_size, 0x10000, 1)
    toc = struct.pack("<III", IMAGE_TYPE, NOMINAL_SIZE, header_size + toc_entry)
    # header size, type, size, version, width, height, hotspot x and y, delay; then the ARGB pixel.
    image = struct.pack("<IIIIIIIIII", image_header, IMAGE_TYPE, NOMINAL_SIZE, 1, 1, 1, 0, 0, 0, 0)
    return header + toc + image


def make_theme(folder):
    """Writes the theme under folder; returns the environment that picks it."""
    cursors = os.path.join(folder, THEME, "cursors")
    os.makedirs(cursors)
    data = xcursor()
    for name in NAMES:
        with open(os.path.join(cursors, name), "wb") as file:
            file.write(data)
    for path in (folder, os.path.join(folder, THEME), cursors):
        os.chmod(path, 0o755)
    return {"XCURSOR_PATH": folder, "XCURSOR_THEME": THEME, "XCURSOR_SIZE": str(NOMINAL_SIZE)}
