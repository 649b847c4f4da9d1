"""A cursor theme whose every pointer is transparent. A headless wlroots
output has no cursor plane, so sway draws the pointer into the very picture
grim takes; with this theme (for sway and the program alike) the screenshots
hold only the window, as X11's do, while the pointer still hovers and clicks
where it is. Each cursor is a real theme's in what a program sees of it: a
still image with a delay (as Adwaita's are, which a program must not animate),
1 x 1 pixels at the nominal size 24 and 2 x 2 at 48, so a cursor's size in
the program's protocol tells which size it loaded."""

import os
import struct

THEME = "blank"
# The names sway and GLFW ask for, in their newer and older spellings.
NAMES = ("left_ptr", "default", "text", "xterm", "crosshair", "pointer", "hand2", "ew-resize", "ns-resize",
         "nwse-resize", "nesw-resize", "sb_h_double_arrow", "sb_v_double_arrow", "all-scroll", "fleur",
         "not-allowed", "crossed_circle")
IMAGE_TYPE = 0xFFFD0002
NOMINAL_SIZE = 24
# Nominal size: pixels across.
SIZES = {NOMINAL_SIZE: 1, 2 * NOMINAL_SIZE: 2}
DELAY_MS = 50


def xcursor():
    """An Xcursor file (Xcursor(3)) of one transparent image at each size."""
    header_size, toc_entry, image_header = 16, 12, 36
    header = struct.pack("<4sIII", b"Xcur", header_size, 0x10000, len(SIZES))
    toc, images = b"", b""
    at = header_size + toc_entry * len(SIZES)
    for nominal, side in SIZES.items():
        toc += struct.pack("<III", IMAGE_TYPE, nominal, at + len(images))
        # header size, type, size, version, width, height, hotspot x and y, delay; then ARGB pixels.
        images += struct.pack("<IIIIIIIII", image_header, IMAGE_TYPE, nominal, 1, side, side, 0, 0, DELAY_MS)
        images += b"\0\0\0\0" * side * side
    return header + toc + images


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
