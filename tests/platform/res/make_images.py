#!/usr/bin/env python3
"""Draws the images of the resource tests: an application icon at 16 and 32 pixels with alpha,
a paletted glyph icon whose centre inverts what is under it, and an 8-bit gauge bitmap."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def app_icon(size):
    c = mk.Canvas(size, size, samples=4)
    c.disc(size / 2, size / 2, size / 2 - 0.5, (32, 96, 200))
    c.ring(size / 2, size / 2, size / 2 - 0.5, size / 2 - 0.5 - size / 16, mk.WHITE)
    c.line(size * 0.3, size * 0.3, size * 0.7, size * 0.7, mk.TRANSPARENT, width=size / 8)
    c.line(size * 0.7, size * 0.3, size * 0.3, size * 0.7, mk.TRANSPARENT, width=size / 8)
    return c


def glyph_icon(size):
    c = mk.Canvas(size, size)
    c.rect(0, 0, size, size, mk.BLACK)
    c.polygon([(size / 2, 1), (size - 1, size / 2), (size / 2, size - 1), (1, size / 2)], mk.RED)
    q = size // 4
    c.fill_rect(size / 2 - q / 2, size / 2 - q / 2, q, q, mk.INVERT)
    return c


def gauge():
    c = mk.Canvas(4, 24)
    c.vgradient(0, 0, 4, 24, [(0, (0, 200, 0)), (0.5, (240, 220, 0)), (1, (220, 0, 0))])
    for percent in (20, 40, 60, 80):
        c.set(0, 24 * percent // 100, mk.BLACK)
    return c


mk.main(__file__, {
    "app.ico": lambda: mk.ico_bytes([app_icon(16), app_icon(32)]),
    "glyph.ico": lambda: mk.ico_bytes([(glyph_icon(16), 4), (glyph_icon(32), 8)]),
    "gauge.bmp": lambda: mk.bmp_bytes(gauge(), bits=8),
})
