#!/usr/bin/env python3
"""Draws the icon of Reminder: a bell, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def reminder_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    gold, dark = (240, 190, 40), (140, 100, 10)
    c.polygon([(3 * s, 12 * s), (4.5 * s, 9 * s), (4.5 * s, 6.5 * s), (8 * s, 2.5 * s),
               (11.5 * s, 6.5 * s), (11.5 * s, 9 * s), (13 * s, 12 * s)], dark)
    c.polygon([(4.3 * s, 11.3 * s), (5.4 * s, 9 * s), (5.4 * s, 6.8 * s), (8 * s, 3.8 * s),
               (10.6 * s, 6.8 * s), (10.6 * s, 9 * s), (11.7 * s, 11.3 * s)], gold)
    c.disc(8 * s, 13.3 * s, 1.5 * s, dark)
    c.disc(8 * s, 2.2 * s, 0.9 * s, dark)
    return c


mk.main(__file__, {
    "reminder.ico": lambda: mk.ico_bytes([reminder_icon(16), reminder_icon(32)]),
})
