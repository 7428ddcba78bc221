#!/usr/bin/env python3
"""Draws the icon of Lexicard: a red dictionary with gilt lettering, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def lexicard_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(3 * s, 1 * s, 11 * s, 14 * s, (120, 20, 30))
    c.fill_rect(3 * s, 13 * s, 11 * s, 2 * s, (245, 240, 225))
    c.fill_rect(2 * s, 1 * s, 2 * s, 14 * s, (80, 10, 20))
    c.polygon([(8.5 * s, 3.5 * s), (6.5 * s, 9 * s), (7.5 * s, 9 * s), (8.5 * s, 6 * s),
               (9.5 * s, 9 * s), (10.5 * s, 9 * s)], (230, 190, 60))
    c.line(6 * s, 11 * s, 11 * s, 11 * s, (230, 190, 60), width=max(1, 0.8 * s))
    return c


mk.main(__file__, {
    "lexicard.ico": lambda: mk.ico_bytes([lexicard_icon(16), lexicard_icon(32)]),
})
