#!/usr/bin/env python3
"""Draws the icon of Memo: a written page with a pencil, 16 and 32 pixels."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402


def memo_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(2 * s, 1 * s, 10 * s, 14 * s, (100, 100, 110))
    c.fill_rect(3 * s, 2 * s, 8 * s, 12 * s, mk.WHITE)
    for row in (5, 7.5, 10, 12.5):
        c.line(4.5 * s, row * s, 9.5 * s, row * s, (60, 60, 160), width=max(1, s * 0.9))
    c.line(14 * s, 4 * s, 8 * s, 13 * s, (230, 170, 30), width=2.4 * s)
    c.line(8.6 * s, 12.1 * s, 7.7 * s, 13.5 * s, (40, 40, 40), width=1.2 * s)
    return c


mk.main(__file__, {
    "memo.ico": lambda: mk.ico_bytes([memo_icon(16), memo_icon(32)]),
})
