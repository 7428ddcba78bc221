#!/usr/bin/env python3
"""Draws the icon of Help: a white question mark on a blue disc, 16 and 32 pixels."""
import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def help_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.disc(8 * s, 8 * s, 7.5 * s, (30, 90, 190))
    hook = [(8 * s + 2.6 * s * math.cos(a), 5.6 * s + 2.6 * s * math.sin(a))
            for a in [math.pi * (1.0 + k / 8) for k in range(11)]]
    hook += [(8 * s, 8.4 * s), (8 * s, 9.8 * s)]
    c.polyline(hook, mk.WHITE, width=1.8 * s)
    c.disc(8 * s, 12.4 * s, 1.1 * s, mk.WHITE)
    return c


mk.main(__file__, {
    "peghelp.ico": lambda: mk.ico_bytes([help_icon(16), help_icon(32)]),
})
