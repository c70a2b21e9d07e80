#!/usr/bin/env python3
"""Draws the pictures of the language bundle that the progress bar and splash window use.

Run it from anywhere; it rewrites the PNG files under Language/ENU/bitmaps/. Only the standard
library is used, so the pictures can be remade on any machine.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "Language", "ENU", "bitmaps")
CYAN = (0, 255, 255)  # transparent in the skins


def write_png(path, width, height, pixel, alpha=False):
    """pixel(x, y) gives (r, g, b), or (r, g, b, a) with alpha."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def busy_skin(x, y):
    """Nine 10x16 cells: track ends, track, bar start/middle/body/end, track, empty, end."""
    cell, cx = divmod(x, 10)
    t = y / 15.0
    track = mix((236, 236, 236), (200, 200, 200), t)
    bar = mix((120, 200, 120), (40, 140, 60), t)
    edge = (150, 150, 150)
    if y in (0, 15) and cell not in (0, 8):
        return edge
    if cell == 0:
        if cx < 2 and y in (0, 15):
            return CYAN
        return edge if cx == 0 else track
    if cell == 8:
        if cx > 7 and y in (0, 15):
            return CYAN
        return edge if cx == 9 else track
    if cell in (1, 6, 7):
        return track
    if cell == 2:
        return track if cx < 2 else bar
    if cell == 5:
        return track if cx > 7 else bar
    if cell == 3:
        # the middle of the busy bar carries a light grip
        return (230, 245, 230) if cx in (3, 6) and 4 <= y <= 11 else bar
    return bar


def cancel_button(pressed):
    face_top, face_bottom = ((200, 200, 200), (170, 170, 170)) if pressed else ((250, 250, 250), (214, 214, 214))
    shift = 1 if pressed else 0

    def pixel(x, y):
        if x in (0, 17) or y in (0, 17):
            return (120, 120, 120)
        u, v = x - shift, y - shift
        if 4 <= u <= 13 and 4 <= v <= 13 and (abs(u - v) <= 1 or abs(u + v - 17) <= 1):
            return (190, 30, 30)
        return mix(face_top, face_bottom, y / 17.0)

    return pixel


def splash(x, y):
    w, h = 480, 240
    base = mix((30, 60, 110), (10, 20, 40), y / h)
    # a router bit's path: a sine groove across the picture
    import math
    groove = h * 0.55 + math.sin(x / w * 2 * math.pi * 1.5) * h * 0.18
    d = abs(y - groove)
    if d < 6:
        return mix((240, 200, 120), base, d / 6.0)
    return base


def program_icon(x, y):
    """The main window's icon: a router bit's path on a blue tile."""
    dx, dy = x - 23.5, y - 23.5
    inside = abs(dx) < 21 and abs(dy) < 21
    if not inside:
        return (0, 0, 0, 0)
    if abs(y - (30 + 8 * ((x // 8) % 2))) < 2 and 6 < x < 42:
        return (255, 200, 60, 255)
    return mix((60, 130, 220), (20, 50, 110), y / 47) + (255,)


def empty_client(x, y):
    """The picture in the middle of the empty view area: a routed board on a transparent ground."""
    import math
    w, h = 300, 200
    # A rounded board with a soft shadow.
    def inside(px, py, r=18, x0=10, y0=10, x1=280, y1=180):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    if not inside(x, y):
        if inside(x - 8, y - 8):
            return (40, 44, 52, 90)
        return (0, 0, 0, 0)
    grain = 0.5 + 0.5 * math.sin(y * 0.35 + math.sin(x * 0.03) * 3)
    base = mix((214, 170, 112), (190, 146, 92), grain)
    # The routed path: a wave along the board and a border groove.
    wave = 100 + math.sin((x - 30) / 240 * 2 * math.pi) * 40
    border = min(x - 28, 262 - x, y - 28, 162 - y)
    if 28 <= x <= 262 and abs(y - wave) < 7:
        t = abs(y - wave) / 7
        return mix((96, 64, 34), base, t * t) + (255,)
    if abs(border) < 3:
        return mix((120, 82, 44), base, abs(border) / 3) + (255,)
    return base + (255,)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "199.png"), 90, 16, busy_skin)
    write_png(os.path.join(OUT, "196.png"), 18, 18, cancel_button(False))
    write_png(os.path.join(OUT, "197.png"), 18, 18, cancel_button(True))
    write_png(os.path.join(OUT, "150.png"), 480, 240, splash)
    write_png(os.path.join(OUT, "928.png"), 48, 48, program_icon, alpha=True)
    write_png(os.path.join(OUT, "926.png"), 48, 48, program_icon, alpha=True)  # the about box
    write_png(os.path.join(OUT, "224.png"), 300, 200, empty_client, alpha=True)


if __name__ == "__main__":
    main()
