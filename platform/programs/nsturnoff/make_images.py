#!/usr/bin/env python3
"""Draws the icon of the turn-off tool: the power symbol, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def power_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    red = (200, 30, 30)
    c.disc(8 * s, 8 * s, 7.5 * s, red)
    c.ring(8 * s, 8.5 * s, 4.5 * s, 3 * s, mk.WHITE)
    c.fill_rect(6 * s, 1 * s, 4 * s, 6 * s, red)   # the gap at the top of the ring
    c.line(8 * s, 3 * s, 8 * s, 8 * s, mk.WHITE, width=1.6 * s)
    return c


mk.main(__file__, {
    "nsturnoff.ico": lambda: mk.ico_bytes([power_icon(16), power_icon(32)]),
})
