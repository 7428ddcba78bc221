#!/usr/bin/env python3
"""Draw small icons and bitmaps in code and write them as Windows .ico and .bmp files.

Device programs keep their images as real .ico/.bmp files next to their .rc scripts. Where an
image is simple geometry (a cross, a ring, a colour ramp) it is drawn here instead of by hand,
and the generated file is committed together with the script that made it.

A per-program script imports this module, draws on canvases and hands the results to main():

    import mkimages as mk

    def close_icon(w, h):
        c = mk.Canvas(w, h, samples=4)
        c.disc(w / 2, h / 2, min(w, h) / 2 - 1, mk.WHITE)
        c.line(w * 0.3, h * 0.3, w * 0.7, h * 0.7, mk.TRANSPARENT, width=w / 8)
        return c

    mk.main(__file__, {
        "close.ico": lambda: mk.ico_bytes([(close_icon(24, 26), 4), (close_icon(48, 52), 4)]),
        "ramp.bmp": lambda: mk.bmp_bytes(ramp(), bits=8),
    })

png_bytes(canvas, scale) gives a PNG of a canvas to look at while drawing.

`python3 make_images.py` writes the files next to the script; `--check` only compares them and
exits with status 1 when a committed file differs from what the script draws now.

Colours are (r, g, b) or (r, g, b, a) tuples with 0..255 channels, TRANSPARENT, or INVERT (a
pixel that inverts what lies under it; only paletted and 24-bit icons can hold one). Coordinates
are continuous: pixel (x, y) covers [x, x+1) x [y, y+1). A canvas with samples > 1 anti-aliases
shapes by testing samples x samples points per pixel; with samples = 1 a pixel is inside a shape
when its centre is.

Output formats:
  .ico  each image a DIB: BITMAPINFOHEADER with doubled height, palette, XOR bitmap, AND mask,
        rows bottom-up and padded to 4 bytes. 32-bit images keep the alpha channel (and an AND
        mask derived from it); 4-, 8- and 24-bit images use the AND mask alone (alpha < 128 is
        transparent). 4-bit images use the standard 16-colour palette.
  .bmp  BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up; 4- and 8-bit with a palette of the
        colours used (or a given one), 24-bit BGR. Transparency is composited onto a background.
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

TRANSPARENT = (0, 0, 0, 0)
INVERT = "invert"

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
LIGHT_GREY = (192, 192, 192)
GREY = (128, 128, 128)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)

# The standard 16-colour palette in its usual order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def _rgba(colour):
    if colour == INVERT:
        return INVERT
    if len(colour) == 3:
        return (colour[0], colour[1], colour[2], 255)
    if len(colour) == 4:
        return tuple(colour)
    raise ValueError(f"not a colour: {colour!r}")


class Canvas:
    """A width x height grid of RGBA pixels (or INVERT markers), initially `background`."""

    def __init__(self, width, height, background=TRANSPARENT, samples=1):
        if not (1 <= width <= 4096 and 1 <= height <= 4096):
            raise ValueError(f"unsupported canvas size {width}x{height}")
        self.width = width
        self.height = height
        self.samples = max(1, int(samples))
        self.pixels = [_rgba(background)] * (width * height)

    # ---- pixels --------------------------------------------------------------------------------

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = _rgba(colour)

    def _paint(self, x, y, colour, coverage):
        """Puts `colour` over pixel (x, y) with the given coverage (0..1)."""
        if coverage <= 0:
            return
        i = y * self.width + x
        if colour == INVERT:
            if coverage >= 0.5:
                self.pixels[i] = INVERT
            return
        dst = self.pixels[i]
        if dst == INVERT:
            dst = TRANSPARENT
        if colour[3] == 0:
            # Drawing with TRANSPARENT erases (the shape cuts a hole).
            keep = 1.0 - coverage
            self.pixels[i] = (dst[0], dst[1], dst[2], round(dst[3] * keep))
            return
        sa = colour[3] / 255.0 * coverage
        da = dst[3] / 255.0
        oa = sa + da * (1.0 - sa)
        if oa <= 0:
            self.pixels[i] = TRANSPARENT
            return
        out = [round((colour[k] * sa + dst[k] * da * (1.0 - sa)) / oa) for k in range(3)]
        self.pixels[i] = (out[0], out[1], out[2], round(oa * 255))

    def shape(self, inside, bounds, colour):
        """Fills the points where inside(px, py) holds, within bounds (x0, y0, x1, y1)."""
        colour = _rgba(colour)
        x0 = max(0, int(math.floor(bounds[0])))
        y0 = max(0, int(math.floor(bounds[1])))
        x1 = min(self.width, int(math.ceil(bounds[2])))
        y1 = min(self.height, int(math.ceil(bounds[3])))
        n = self.samples
        offsets = [(k + 0.5) / n for k in range(n)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = sum(1 for oy in offsets for ox in offsets if inside(x + ox, y + oy))
                self._paint(x, y, colour, hits / (n * n))

    # ---- shapes --------------------------------------------------------------------------------

    def fill(self, colour):
        self.fill_rect(0, 0, self.width, self.height, colour)

    def fill_rect(self, x, y, w, h, colour):
        self.shape(lambda px, py: x <= px < x + w and y <= py < y + h, (x, y, x + w, y + h), colour)

    def rect(self, x, y, w, h, colour, width=1):
        """The outline of a rectangle, `width` pixels thick, inside the rectangle."""
        t = width
        self.shape(lambda px, py: (x <= px < x + w and y <= py < y + h) and not
                   (x + t <= px < x + w - t and y + t <= py < y + h - t),
                   (x, y, x + w, y + h), colour)

    def line(self, x0, y0, x1, y1, colour, width=1.0, caps=True):
        """A straight stroke of the given width; round caps unless caps is False."""
        r = width / 2.0
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy

        def inside(px, py):
            if length2 == 0:
                t = 0.0
            else:
                t = ((px - x0) * dx + (py - y0) * dy) / length2
                if not caps and (t < 0 or t > 1):
                    return False
                t = min(1.0, max(0.0, t))
            qx, qy = x0 + t * dx - px, y0 + t * dy - py
            return qx * qx + qy * qy <= r * r

        self.shape(inside, (min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r),
                   colour)

    def polyline(self, points, colour, width=1.0):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], colour, width)

    def disc(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self.shape(lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0,
                   (cx - rx, cy - ry, cx + rx, cy + ry), colour)

    def ring(self, cx, cy, r_outer, r_inner, colour):
        def inside(px, py):
            d2 = (px - cx) ** 2 + (py - cy) ** 2
            return r_inner * r_inner <= d2 <= r_outer * r_outer

        self.shape(inside, (cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer), colour)

    def polygon(self, points, colour):
        """A filled polygon (even-odd rule)."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(px, py):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result

        self.shape(inside, (min(xs), min(ys), max(xs), max(ys)), colour)

    def vgradient(self, x, y, w, h, stops):
        """A vertical colour ramp through stops [(position 0..1, colour), ...], one colour per
        row (so a paletted image stays small)."""
        stops = sorted((p, _rgba(c)) for p, c in stops)
        for row in range(int(y), int(y + h)):
            t = 0.0 if h <= 1 else (row - y) / (h - 1)
            colour = _interpolate(stops, t)
            for col in range(int(x), int(x + w)):
                self.set(col, row, colour)

    def hgradient(self, x, y, w, h, stops):
        stops = sorted((p, _rgba(c)) for p, c in stops)
        for col in range(int(x), int(x + w)):
            t = 0.0 if w <= 1 else (col - x) / (w - 1)
            colour = _interpolate(stops, t)
            for row in range(int(y), int(y + h)):
                self.set(col, row, colour)

    def scaled(self, factor):
        """A nearest-neighbour enlargement by an integer factor."""
        out = Canvas(self.width * factor, self.height * factor, samples=self.samples)
        for y in range(out.height):
            for x in range(out.width):
                out.pixels[y * out.width + x] = self.get(x // factor, y // factor)
        return out


def _interpolate(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            f = 0.0 if p1 == p0 else (t - p0) / (p1 - p0)
            return tuple(round(c0[k] + (c1[k] - c0[k]) * f) for k in range(4))
    return stops[-1][1]


# ---- encoding ----------------------------------------------------------------------------------

def _row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def _nearest(palette, colour):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = (p[0] - colour[0]) ** 2 + (p[1] - colour[1]) ** 2 + (p[2] - colour[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def _cube_palette():
    """A fixed 256-entry palette: a 6x6x6 colour cube and 40 greys."""
    levels = [0, 51, 102, 153, 204, 255]
    palette = [(r, g, b) for r in levels for g in levels for b in levels]
    palette += [(v, v, v) for v in (round(i * 255 / 41) for i in range(1, 41))]
    return palette


def _palette_for(colours, bits):
    """The palette for an image of these opaque colours: the colours themselves when they fit,
    else the standard palette of that depth."""
    capacity = 1 << bits
    used = sorted(set(colours))
    if len(used) <= capacity:
        return used
    return VGA16 if bits == 4 else _cube_palette()


def _pack_indices(indices, bits):
    out = bytearray()
    if bits == 8:
        out.extend(indices)
    elif bits == 4:
        for i in range(0, len(indices), 2):
            hi = indices[i]
            lo = indices[i + 1] if i + 1 < len(indices) else 0
            out.append((hi << 4) | lo)
    elif bits == 1:
        for i in range(0, len(indices), 8):
            byte = 0
            for k, v in enumerate(indices[i:i + 8]):
                byte |= (v & 1) << (7 - k)
            out.append(byte)
    else:
        raise ValueError(f"unsupported depth {bits}")
    return bytes(out)


def _pad(row, length):
    return row + b"\0" * (length - len(row))


def _info_header(width, height, bits, image_size, colours_used):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                       0, 0, colours_used, 0)


def _palette_bytes(palette, entries):
    out = bytearray()
    for i in range(entries):
        r, g, b = palette[i][:3] if i < len(palette) else (0, 0, 0)
        out += bytes((b, g, r, 0))
    return bytes(out)


def icon_image_bytes(canvas, bits=32):
    """One icon image as the DIB an .ico file (and an RT_ICON resource) holds."""
    w, h = canvas.width, canvas.height
    rows = [canvas.pixels[y * w:(y + 1) * w] for y in range(h)]
    and_rows = []
    for row in rows:
        and_rows.append([1 if (p == INVERT or p[3] < 128) else 0 for p in row])
    if bits == 32:
        if any(p == INVERT for p in canvas.pixels):
            raise ValueError("a 32-bit icon with alpha cannot invert; use 4, 8 or 24 bits")
        and_rows = [[1 if p[3] == 0 else 0 for p in row] for row in rows]
        xor = b"".join(b"".join(bytes((p[2], p[1], p[0], p[3])) if p[3] else b"\0\0\0\0"
                                for p in row) for row in reversed(rows))
        palette = b""
        colours_used = 0
    elif bits == 24:
        stride = _row_bytes(w, 24)
        lines = []
        for row, mask in zip(rows, and_rows):
            line = bytearray()
            for p, m in zip(row, mask):
                if p == INVERT:
                    line += b"\xff\xff\xff"
                elif m:
                    line += b"\0\0\0"
                else:
                    line += bytes((p[2], p[1], p[0]))
            lines.append(_pad(bytes(line), stride))
        xor = b"".join(reversed(lines))
        palette = b""
        colours_used = 0
    elif bits in (4, 8):
        opaque = [p[:3] for p, m in zip(canvas.pixels, sum(and_rows, [])) if not m]
        pal = list(_palette_for(opaque + [BLACK, WHITE], bits))
        black, white = _nearest(pal, BLACK), _nearest(pal, WHITE)
        if pal[black] != BLACK or pal[white] != WHITE:
            raise ValueError("palette must hold black and white for the mask")
        stride = _row_bytes(w, bits)
        lines = []
        for row, mask in zip(rows, and_rows):
            indices = []
            for p, m in zip(row, mask):
                if p == INVERT:
                    indices.append(white)
                elif m:
                    indices.append(black)
                else:
                    indices.append(_nearest(pal, p))
            lines.append(_pad(_pack_indices(indices, bits), stride))
        xor = b"".join(reversed(lines))
        palette = _palette_bytes(pal, 1 << bits)
        colours_used = 0
    else:
        raise ValueError(f"unsupported icon depth {bits}")
    mask_stride = _row_bytes(w, 1)
    mask = b"".join(_pad(_pack_indices(m, 1), mask_stride) for m in reversed(and_rows))
    header = _info_header(w, 2 * h, bits, len(xor) + len(mask), colours_used)
    return header + palette + xor + mask


def ico_bytes(images):
    """An .ico file of several images: a list of Canvas (32-bit) or (Canvas, bits) pairs."""
    entries = []
    for item in images:
        canvas, bits = (item, 32) if isinstance(item, Canvas) else item
        if canvas.width > 256 or canvas.height > 256:
            raise ValueError("icon images are at most 256 x 256")
        entries.append((canvas, bits, icon_image_bytes(canvas, bits)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for canvas, bits, data in entries:
        colour_count = (1 << bits) if bits < 8 else 0
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, colour_count, 0,
                           1, bits, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    return bytes(out)


def bmp_bytes(canvas, bits=24, background=WHITE, palette=None):
    """A .bmp file. Transparent pixels are composited onto `background`; INVERT is not allowed."""
    w, h = canvas.width, canvas.height
    bg = _rgba(background)
    flat = []
    for p in canvas.pixels:
        if p == INVERT:
            raise ValueError("a bitmap cannot invert")
        a = p[3] / 255.0
        flat.append(tuple(round(p[k] * a + bg[k] * (1 - a)) for k in range(3)))
    if bits == 24:
        stride = _row_bytes(w, 24)
        lines = [_pad(b"".join(bytes((p[2], p[1], p[0])) for p in flat[y * w:(y + 1) * w]), stride)
                 for y in range(h)]
        pal_bytes = b""
        colours_used = 0
    elif bits in (1, 4, 8):
        pal = list(palette) if palette is not None else _palette_for(flat, bits)
        if len(pal) > (1 << bits):
            raise ValueError(f"palette of {len(pal)} colours does not fit {bits} bits")
        stride = _row_bytes(w, bits)
        lines = [_pad(_pack_indices([_nearest(pal, p) for p in flat[y * w:(y + 1) * w]], bits),
                      stride) for y in range(h)]
        pal_bytes = _palette_bytes(pal, len(pal))
        colours_used = len(pal)
    else:
        raise ValueError(f"unsupported bitmap depth {bits}")
    pixels = b"".join(reversed(lines))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(pixels), 3780, 3780,
                       colours_used, 0)
    offset = 14 + len(info) + len(pal_bytes)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pal_bytes + pixels


def png_bytes(canvas, scale=1, background=(255, 0, 255), under=None):
    """A PNG of the canvas enlarged `scale` times, for looking at a drawing: transparency shows
    `background`, INVERT pixels show `under` (default: the background) inverted."""
    bg = _rgba(background)
    under = _rgba(under) if under else bg
    raw = bytearray()
    for y in range(canvas.height):
        line = bytearray()
        for x in range(canvas.width):
            p = canvas.get(x, y)
            if p == INVERT:
                rgb = bytes(255 - under[k] for k in range(3))
            else:
                a = p[3] / 255.0
                rgb = bytes(round(p[k] * a + bg[k] * (1 - a)) for k in range(3))
            line += rgb * scale
        raw += (b"\0" + bytes(line)) * scale

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", canvas.width * scale, canvas.height * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


# ---- driver ------------------------------------------------------------------------------------

def main(script, outputs, argv=None):
    """Writes (or with --check compares) each file of `outputs` ({name: bytes or a function
    returning bytes}) in the folder of `script`. Returns only on success."""
    parser = argparse.ArgumentParser(description="Generate the images next to " + str(script))
    parser.add_argument("--check", action="store_true",
                        help="compare with the files on disk instead of writing them")
    parser.add_argument("--out", type=Path, default=Path(script).resolve().parent,
                        help="folder to write to (default: the script's folder)")
    args = parser.parse_args(argv)
    stale = []
    for name, make in outputs.items():
        data = make() if callable(make) else make
        path = args.out / name
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        elif not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
            print(f"wrote {path}")
    if stale:
        print("out of date: " + ", ".join(stale) + f" (run {script} to regenerate)",
              file=sys.stderr)
        sys.exit(1)
