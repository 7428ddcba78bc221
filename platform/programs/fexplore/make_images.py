#!/usr/bin/env python3
"""Draws the icon of File Explorer: a folder with a magnifying glass, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def explorer_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 3 * s, 6 * s, 2 * s, (200, 150, 40))
    c.fill_rect(1 * s, 4.5 * s, 13 * s, 9.5 * s, (200, 150, 40))
    c.fill_rect(2 * s, 5.5 * s, 11 * s, 7.5 * s, (250, 210, 90))
    c.ring(10 * s, 9 * s, 3.2 * s, 2.2 * s, (50, 50, 60))
    c.disc(10 * s, 9 * s, 2.2 * s, (200, 230, 255, 200))
    c.line(12.2 * s, 11.2 * s, 14.8 * s, 13.8 * s, (50, 50, 60), width=1.6 * s)
    return c


mk.main(__file__, {
    "fexplore.ico": lambda: mk.ico_bytes([explorer_icon(16), explorer_icon(32)]),
})
