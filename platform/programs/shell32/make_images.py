#!/usr/bin/env python3
"""Draws the shell's taskbar icons at 16 and 32 pixels: the start flag (four coloured panes
waving), the speaker of the volume icon and the signal bars of the connectivity icon, both
white for the caption-coloured taskbar."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402

PANES = [(230, 60, 30), (60, 170, 50), (40, 110, 220), (250, 200, 20)]


def flag_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    # A 2 x 2 grid of panes leaning to the right, the right column a little higher (waving).
    def pane(x0, y0, colour):
        w, h, lean = 5.5 * s, 5.5 * s, 1.2 * s
        c.polygon([(x0 + lean, y0), (x0 + w + lean, y0 - 0.8 * s), (x0 + w, y0 + h - 0.8 * s),
                   (x0, y0 + h)], colour)
    pane(1.5 * s, 2.5 * s, PANES[0])
    pane(8.0 * s, 2.0 * s, PANES[1])
    pane(0.8 * s, 8.8 * s, PANES[2])
    pane(7.3 * s, 8.3 * s, PANES[3])
    return c


def volume_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    # Two sound waves: rings cut to their right halves, then the speaker over them.
    c.ring(8 * s, 8 * s, 4.4 * s, 3.3 * s, mk.WHITE)
    c.ring(8 * s, 8 * s, 7.0 * s, 5.9 * s, mk.WHITE)
    c.fill_rect(0, 0, 9.5 * s, size, mk.TRANSPARENT)
    c.fill_rect(1 * s, 6 * s, 3 * s, 4 * s, mk.WHITE)
    c.polygon([(4 * s, 6 * s), (8 * s, 2.5 * s), (8 * s, 13.5 * s), (4 * s, 10 * s)], mk.WHITE)
    return c


def signal_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    for i in range(4):
        h = (i + 1) * 3 * s
        c.fill_rect((1.5 + i * 3.5) * s, 14 * s - h, 2.5 * s, h, mk.WHITE)
    return c


mk.main(__file__, {
    "start.ico": lambda: mk.ico_bytes([flag_icon(16), flag_icon(32)]),
    "volume.ico": lambda: mk.ico_bytes([volume_icon(16), volume_icon(32)]),
    "signal.ico": lambda: mk.ico_bytes([signal_icon(16), signal_icon(32)]),
})
