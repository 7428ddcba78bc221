#!/usr/bin/env python3
"""Draws the icons of the Phone, 16 and 32 pixels: the program's (a green handset) and the one
its Start menu shortcut shows (a handset over a keypad), which must look unlike the first."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402

GREEN = (30, 150, 60)


def handset(c, s, colour):
    c.line(4 * s, 3.5 * s, 12 * s, 3.5 * s, colour, width=3 * s)
    c.fill_rect(2.5 * s, 3 * s, 3 * s, 4 * s, colour)
    c.fill_rect(10.5 * s, 3 * s, 3 * s, 4 * s, colour)


def program_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    handset(c, s, GREEN)
    c.polygon([(5 * s, 8 * s), (11 * s, 8 * s), (13 * s, 14 * s), (3 * s, 14 * s)], GREEN)
    c.disc(8 * s, 11 * s, 1.5 * s, mk.WHITE)
    return c


def link_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 1 * s, 14 * s, 14 * s, (40, 40, 50))
    handset(c, s, (120, 230, 140))
    for row in range(3):
        for col in range(3):
            c.disc((4.5 + 3.5 * col) * s, (8 + 2.4 * row) * s, 0.9 * s, mk.WHITE)
    return c


mk.main(__file__, {
    "phone.ico": lambda: mk.ico_bytes([program_icon(16), program_icon(32)]),
    "phonelink.ico": lambda: mk.ico_bytes([link_icon(16), link_icon(32)]),
})
