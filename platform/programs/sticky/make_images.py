#!/usr/bin/env python3
"""Draws the icon of Sticky: a yellow note with a red pin, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def sticky_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(2 * s, 3 * s, 12 * s, 12 * s, (150, 120, 30))
    c.fill_rect(3 * s, 4 * s, 10 * s, 10 * s, (255, 236, 120))
    for row in (8, 10.5):
        c.line(5 * s, row * s, 11 * s, row * s, (170, 140, 50), width=max(1, s))
    c.disc(8 * s, 3.5 * s, 2 * s, (210, 30, 30))
    return c


mk.main(__file__, {
    "sticky.ico": lambda: mk.ico_bytes([sticky_icon(16), sticky_icon(32)]),
})
