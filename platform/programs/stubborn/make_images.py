#!/usr/bin/env python3
"""Draws the icon of Stubborn: a padlock, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def stubborn_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.ring(8 * s, 6.5 * s, 4 * s, 2.5 * s, (110, 110, 120))
    c.fill_rect(3 * s, 7 * s, 10 * s, 8 * s, (90, 90, 100))
    c.fill_rect(4 * s, 8 * s, 8 * s, 6 * s, (220, 170, 40))
    c.disc(8 * s, 10.5 * s, 1.2 * s, (60, 40, 0))
    c.fill_rect(7.5 * s, 10.5 * s, 1 * s, 2.5 * s, (60, 40, 0))
    return c


mk.main(__file__, {
    "stubborn.ico": lambda: mk.ico_bytes([stubborn_icon(16), stubborn_icon(32)]),
})
