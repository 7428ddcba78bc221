#!/usr/bin/env python3
"""Draws dknob's icons and battery bitmaps and writes them next to this script.

Every icon holds its image at display scale 1 and at scale 2, in 16 colours with a transparency
mask; the gauge bitmaps are 8 bits per pixel, one per scale. `--check` compares instead of
writing (see scripts/mkimages.py).
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import mkimages as mk  # noqa: E402

CLEAR = mk.TRANSPARENT
DARK_GREY = (64, 64, 64)


def icon(draw, width, height):
    """An icon file of draw(k) at scale 1 and 2; draw returns a canvas of k times the size."""
    images = []
    for k in (1, 2):
        canvas = draw(k)
        assert (canvas.width, canvas.height) == (width * k, height * k), draw.__name__
        images.append((canvas, 4))
    return lambda: mk.ico_bytes(images)


def pixel_art(draw_1x):
    """A drawing made pixel by pixel at scale 1, doubled for scale 2."""
    return lambda k: draw_1x() if k == 1 else draw_1x().scaled(2)


# ---- the smart button: 24 x 26, the glyph centred on the 22 or 24 rows the button shows ------

CX, CY, RADIUS = 12, 13, 9.5


def cross(c, k, colour, width):
    a = 3.6 * k
    c.line(CX * k - a, CY * k - a, CX * k + a, CY * k + a, colour, width=width * k)
    c.line(CX * k - a, CY * k + a, CX * k + a, CY * k - a, colour, width=width * k)


def letters_ok(c, k, colour):
    # "o": a ring left of the centre; "k": a stem with two arms right of it.
    c.ring(8.6 * k, 14.6 * k, 3.1 * k, 1.5 * k, colour)
    c.line(13.4 * k, 8.6 * k, 13.4 * k, 17.7 * k, colour, width=1.7 * k, caps=False)
    c.line(14.0 * k, 14.6 * k, 17.4 * k, 11.2 * k, colour, width=1.7 * k)
    c.line(14.6 * k, 13.9 * k, 17.6 * k, 17.4 * k, colour, width=1.7 * k)


def close_image(k):
    c = mk.Canvas(24 * k, 26 * k, samples=4)
    c.disc(CX * k, CY * k, RADIUS * k, mk.WHITE)
    cross(c, k, CLEAR, 2.2)
    return c


def close_pressed_image(k):
    c = mk.Canvas(24 * k, 26 * k, samples=4)
    cross(c, k, mk.WHITE, 2.6)
    return c


def ok_image(k):
    c = mk.Canvas(24 * k, 26 * k, samples=4)
    c.disc(CX * k, CY * k, RADIUS * k, mk.WHITE)
    letters_ok(c, k, CLEAR)
    return c


def ok_pressed_image(k):
    c = mk.Canvas(24 * k, 26 * k, samples=4)
    letters_ok(c, k, mk.WHITE)
    return c


def nothing_pressed_image(k):
    c = mk.Canvas(24 * k, 26 * k, samples=4)
    c.ring(CX * k, CY * k, RADIUS * k, (RADIUS - 1.6) * k, mk.LIGHT_GREY)
    arm = 4.6 * k
    for dx, dy in ((0, 1), (0.866, 0.5), (0.866, -0.5)):
        c.line(CX * k - dx * arm, CY * k - dy * arm, CX * k + dx * arm, CY * k + dy * arm,
               mk.GREY, width=1.8 * k)
    return c


# ---- the task bar --------------------------------------------------------------------------

def block(canvas_w, canvas_h, block_w, block_h, colour):
    """A block at the top-left with its four corner pixels cut off; the rest transparent."""
    c = mk.Canvas(canvas_w, canvas_h)
    c.fill_rect(0, 0, block_w, block_h, colour)
    for x, y in ((0, 0), (block_w - 1, 0), (0, block_h - 1), (block_w - 1, block_h - 1)):
        c.set(x, y, CLEAR)
    return c


def overflow_glyph():
    # A right-pointing triangle 4 wide and 8 high in the middle of 8 x 16.
    c = mk.Canvas(8, 16)
    for row, width in enumerate((1, 2, 3, 4, 4, 3, 2, 1)):
        c.fill_rect(2, 4 + row, width, 1, mk.WHITE)
    return c


def house_glyph():
    # A roof and two walls, with a gap for the door in the floor.
    c = mk.Canvas(16, 16)
    for i in range(6):
        c.fill_rect(7 - i, 2 + i, 2, 1, mk.WHITE)     # left slope
        c.fill_rect(7 + i, 2 + i, 2, 1, mk.WHITE)     # right slope
    c.fill_rect(2, 7, 1, 1, mk.WHITE)
    c.fill_rect(13, 7, 1, 1, mk.WHITE)
    c.fill_rect(4, 8, 1, 6, mk.WHITE)                 # walls
    c.fill_rect(11, 8, 1, 6, mk.WHITE)
    c.fill_rect(4, 13, 3, 1, mk.WHITE)                # floor either side of the door
    c.fill_rect(9, 13, 3, 1, mk.WHITE)
    c.fill_rect(7, 10, 2, 1, mk.WHITE)                # the door's lintel
    c.fill_rect(6, 10, 1, 4, mk.WHITE)
    c.fill_rect(9, 10, 1, 4, mk.WHITE)
    return c


def application_icon(k):
    # A knob: a blue disc in a light rim with a white pointer.
    size = 16 * k
    c = mk.Canvas(size, size, samples=4)
    centre = size / 2
    c.disc(centre, centre, size / 2 - 0.5, mk.LIGHT_GREY)
    c.disc(centre, centre, size / 2 - 0.5 - 1.4 * k, (0, 0, 128))
    c.disc(centre - 1.2 * k, centre - 1.2 * k, size / 2 - 3.6 * k, (0, 0, 255))
    c.line(centre, centre, centre + 3.6 * k, centre - 3.6 * k, mk.WHITE, width=1.8 * k)
    c.disc(centre, centre, 1.2 * k, mk.WHITE)
    return c


# ---- the battery gauge ---------------------------------------------------------------------

def battery_frame():
    # A dotted light-grey outline of 4 x 24, transparent inside.
    c = mk.Canvas(4, 24)
    for y in range(24):
        for x in range(4):
            if (x in (0, 3) or y in (0, 23)) and (x + y) % 2 == 0:
                c.set(x, y, mk.LIGHT_GREY)
    return c


def battery_gauge():
    # Green at the top through yellow to red at the bottom, with marks at 20, 40, 60 and 80 %.
    c = mk.Canvas(4, 24)
    c.vgradient(0, 0, 4, 24, [(0.0, (0, 200, 0)), (0.5, (255, 230, 0)), (1.0, (230, 0, 0))])
    for fraction in (0.2, 0.4, 0.6, 0.8):
        c.fill_rect(0, round(24 * fraction), 2, 1, DARK_GREY)
    return c


OUTPUTS = {
    "close.ico": icon(close_image, 24, 26),
    "close_pressed.ico": icon(close_pressed_image, 24, 26),
    "ok.ico": icon(ok_image, 24, 26),
    "ok_pressed.ico": icon(ok_pressed_image, 24, 26),
    "nothing_pressed.ico": icon(nothing_pressed_image, 24, 26),
    "overflow.ico": icon(pixel_art(overflow_glyph), 8, 16),
    "menu_button.ico": icon(pixel_art(house_glyph), 16, 16),
    "pressed_highlight.ico": icon(pixel_art(lambda: block(20, 20, 18, 18, mk.INVERT)), 20, 20),
    "overflow_pressed_highlight.ico":
        icon(pixel_art(lambda: block(10, 20, 9, 18, mk.INVERT)), 10, 20),
    "active_highlight.ico": icon(pixel_art(lambda: block(20, 20, 18, 18, mk.WHITE)), 20, 20),
    "dknob.ico": icon(application_icon, 16, 16),
    "battery_frame.ico": icon(pixel_art(battery_frame), 4, 24),
    "battery_gauge.bmp": lambda: mk.bmp_bytes(battery_gauge(), bits=8),
    "battery_gauge_2x.bmp": lambda: mk.bmp_bytes(battery_gauge().scaled(2), bits=8),
}

if __name__ == "__main__":
    mk.main(__file__, OUTPUTS)
