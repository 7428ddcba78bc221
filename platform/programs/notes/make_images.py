#!/usr/bin/env python3
"""Draws the icon of Notes: a yellow sheet with ruled lines and a folded corner, 16 and 32
pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402

SHEET = (255, 230, 110)
EDGE = (150, 120, 30)
RULE = (90, 120, 200)


def notes_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    fold = 4 * s
    outline = [(2 * s, 1 * s), (14 * s - fold, 1 * s), (14 * s, 1 * s + fold), (14 * s, 15 * s),
               (2 * s, 15 * s)]
    c.polygon(outline, EDGE)
    inner = [(3 * s, 2 * s), (13 * s - fold, 2 * s), (13 * s, 2 * s + fold), (13 * s, 14 * s),
             (3 * s, 14 * s)]
    c.polygon(inner, SHEET)
    c.polygon([(14 * s - fold, 1 * s), (14 * s, 1 * s + fold), (14 * s - fold, 1 * s + fold)],
              EDGE)
    for row in (6, 8.5, 11):
        c.line(4.5 * s, row * s, 11.5 * s, row * s, RULE, width=max(1, s))
    return c


mk.main(__file__, {
    "notes.ico": lambda: mk.ico_bytes([notes_icon(16), notes_icon(32)]),
})
