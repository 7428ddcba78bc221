#!/usr/bin/env python3
"""Draws the icon of Forms: a clipboard with a form on it, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def forms_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(2 * s, 2 * s, 12 * s, 13 * s, (150, 100, 50))
    c.fill_rect(3 * s, 3.5 * s, 10 * s, 10.5 * s, mk.WHITE)
    c.fill_rect(5.5 * s, 1 * s, 5 * s, 2.5 * s, (120, 120, 130))
    for row in (6, 9, 12):
        c.rect(4 * s, (row - 1) * s, 2 * s, 2 * s, (40, 90, 40), width=max(1, 0.7 * s))
        c.line(7 * s, row * s, 11.5 * s, row * s, (80, 80, 80), width=max(1, 0.8 * s))
    return c


mk.main(__file__, {
    "forms.ico": lambda: mk.ico_bytes([forms_icon(16), forms_icon(32)]),
})
