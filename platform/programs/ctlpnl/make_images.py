#!/usr/bin/env python3
"""Draws the icon of the Control Panel: a gear, 16 and 32 pixels."""
import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def gear_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    grey = (110, 115, 130)
    for k in range(8):
        a = k * math.pi / 4
        dx, dy = math.cos(a), math.sin(a)
        c.line(8 * s + 4 * s * dx, 8 * s + 4 * s * dy, 8 * s + 6.5 * s * dx, 8 * s + 6.5 * s * dy,
               grey, width=2.4 * s, caps=False)
    c.disc(8 * s, 8 * s, 5 * s, grey)
    c.disc(8 * s, 8 * s, 2 * s, mk.TRANSPARENT)
    return c


mk.main(__file__, {
    "ctlpnl.ico": lambda: mk.ico_bytes([gear_icon(16), gear_icon(32)]),
})
