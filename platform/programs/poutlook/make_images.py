#!/usr/bin/env python3
"""Draws the icons of Pocket Outlook, 16 and 32 pixels: the program's (an envelope with a
clock), and one per view: Contacts (a card with a person), Calendar (a page of days) and Tasks
(a ticked box). The shortcuts beside the program show the view icons, so each must look unlike
the others."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import mkimages as mk  # noqa: E402

BLUE = (30, 80, 170)


def program_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 4 * s, 11 * s, 8 * s, BLUE)
    c.fill_rect(2 * s, 5 * s, 9 * s, 6 * s, mk.WHITE)
    c.polyline([(2 * s, 5 * s), (6.5 * s, 8.5 * s), (11 * s, 5 * s)], BLUE, width=max(1, s))
    c.disc(12 * s, 11 * s, 3.5 * s, (240, 180, 30))
    c.ring(12 * s, 11 * s, 3.5 * s, 2.7 * s, (120, 80, 0))
    c.line(12 * s, 11 * s, 12 * s, 9 * s, (60, 40, 0), width=max(1, 0.8 * s))
    c.line(12 * s, 11 * s, 13.5 * s, 11 * s, (60, 40, 0), width=max(1, 0.8 * s))
    return c


def contacts_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 2 * s, 14 * s, 12 * s, (170, 90, 30))
    c.fill_rect(2 * s, 3 * s, 12 * s, 10 * s, (255, 240, 210))
    c.disc(6 * s, 6.5 * s, 2 * s, (120, 70, 40))
    c.ellipse(6 * s, 12 * s, 3.5 * s, 2.6 * s, (120, 70, 40))
    c.fill_rect(2 * s, 13 * s, 12 * s, 1 * s, (170, 90, 30))
    for row in (5.5, 8, 10.5):
        c.line(10 * s, row * s, 12.5 * s, row * s, (120, 70, 40), width=max(1, 0.8 * s))
    return c


def calendar_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(1 * s, 2 * s, 14 * s, 13 * s, (90, 90, 90))
    c.fill_rect(2 * s, 5 * s, 12 * s, 9 * s, mk.WHITE)
    c.fill_rect(2 * s, 3 * s, 12 * s, 2 * s, (210, 40, 40))
    for row in range(3):
        for col in range(4):
            colour = (210, 40, 40) if (row, col) == (1, 2) else (90, 90, 90)
            c.fill_rect((3 + 3 * col) * s, (6 + 2.6 * row) * s, 1.6 * s, 1.6 * s, colour)
    return c


def tasks_icon(size):
    c = mk.Canvas(size, size, samples=4)
    s = size / 16
    c.fill_rect(2 * s, 2 * s, 12 * s, 12 * s, (40, 120, 60))
    c.fill_rect(3 * s, 3 * s, 10 * s, 10 * s, mk.WHITE)
    c.polyline([(4.5 * s, 8 * s), (7 * s, 11 * s), (12.5 * s, 3.5 * s)], (40, 120, 60),
               width=2 * s)
    return c


def both(draw):
    return lambda: mk.ico_bytes([draw(16), draw(32)])


mk.main(__file__, {
    "poutlook.ico": both(program_icon),
    "contacts.ico": both(contacts_icon),
    "calendar.ico": both(calendar_icon),
    "tasks.ico": both(tasks_icon),
})
