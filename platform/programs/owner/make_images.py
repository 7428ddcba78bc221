#!/usr/bin/env python3
"""Draws the icon of Owner Information: a person on a card, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def owner_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 3 * s, 14 * s, 10 * s, (60, 90, 150))
    c.fill_rect(2 * s, 4 * s, 12 * s, 8 * s, (230, 236, 250))
    c.disc(5.5 * s, 7 * s, 1.8 * s, (200, 140, 90))
    c.ellipse(5.5 * s, 11.5 * s, 3 * s, 2 * s, (60, 90, 150))
    c.fill_rect(2 * s, 12 * s, 12 * s, 1 * s, (60, 90, 150))
    for row in (6.5, 9):
        c.line(9 * s, row * s, 12.5 * s, row * s, (90, 90, 90), width=max(1, 0.8 * s))
    return c


mk.main(__file__, {
    "owner.ico": lambda: mk.ico_bytes([owner_icon(16), owner_icon(32)]),
})
