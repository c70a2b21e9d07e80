#!/usr/bin/env python3
"""Draws the program's icon for the desktop: the hicolor PNGs at the usual sizes and the SVG,
from one drawing (a router bit's square-wave path on a blue tile, as the main window's icon).

Run it from anywhere; it rewrites hicolor/ beside this file, laid out as the icon theme is. Only the standard library is used.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "hicolor")
NAME = "com.bramlex.Zentu"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The drawing, in a 48 x 48 box.
TILE = (2.5, 2.5, 45.5, 45.5)
RADIUS = 6.0
TOP, BOTTOM = (60, 130, 220), (20, 50, 110)
PATH = [(6, 30), (8, 30), (8, 38), (16, 38), (16, 30), (24, 30), (24, 38), (32, 38), (32, 30), (40, 30),
        (40, 38), (42, 38)]
PATH_WIDTH = 3.6
PATH_COLOUR = (255, 200, 60)


def in_tile(x, y):
    left, top, right, bottom = TILE
    cx = min(max(x, left + RADIUS), right - RADIUS)
    cy = min(max(y, top + RADIUS), bottom - RADIUS)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def on_path(x, y):
    half = PATH_WIDTH / 2
    for (x0, y0), (x1, y1) in zip(PATH, PATH[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        if px * px + py * py <= half * half:
            return True
    return False


def colour(x, y):
    if not in_tile(x, y):
        return None
    if on_path(x, y):
        return PATH_COLOUR
    t = (y - TILE[1]) / (TILE[3] - TILE[1])
    return tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))


def png(size, samples=4):
    rows = bytearray()
    scale = 48.0 / size
    for py in range(size):
        rows.append(0)
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                rows.extend((int(round(r / a)), int(round(g / a)), int(round(b / a)),
                             int(round(255 * a / samples ** 2))))
            else:
                rows.extend((0, 0, 0, 0))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def svg():
    left, top, right, bottom = TILE
    hexa = lambda c: "#%02x%02x%02x" % c
    points = " ".join("%g,%g" % p for p in PATH)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
            '  <defs>\n'
            '    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">\n'
            '      <stop offset="0" stop-color="%s"/>\n'
            '      <stop offset="1" stop-color="%s"/>\n'
            '    </linearGradient>\n'
            '  </defs>\n'
            '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#tile)"/>\n'
            '  <polyline points="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>\n'
            '</svg>\n') % (hexa(TOP), hexa(BOTTOM), left, top, right - left, bottom - top, RADIUS, points,
                           hexa(PATH_COLOUR), PATH_WIDTH)


def main():
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, NAME + ".png"), "wb") as f:
            f.write(png(size))
    os.makedirs(os.path.join(OUT, "scalable", "apps"), exist_ok=True)
    with open(os.path.join(OUT, "scalable", "apps", NAME + ".svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
