#!/usr/bin/env python3
"""Draws the snap cursors of the language bundle: a cross-hair with its hot spot at (15, 15) and a
small sign of the snap kind below right of it. Pure green is the transparent colour.

Run it from anywhere; it rewrites cursors/465.png to cursors/476.png under Language/ENU/ (their hot
spots are listed in cursors/hotspots.txt, which make_tool_cursors.py writes).
"""
import math
import os

from make_pictures import HERE, write_png

OUT = os.path.join(HERE, "..", "Language", "ENU", "cursors")

GREEN = (0, 255, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
SIZE = 32
HOT = 15


def cross_hair(pixels):
    for i in range(SIZE - 1):
        if abs(i - HOT) > 2:
            pixels[(i, HOT)] = BLACK
            pixels[(HOT, i)] = BLACK


def line(pixels, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for s in range(steps + 1):
        x = round(x0 + (x1 - x0) * s / steps)
        y = round(y0 + (y1 - y0) * s / steps)
        pixels[(x, y)] = BLACK


def circle(pixels, cx, cy, r):
    for a in range(0, 360, 6):
        pixels[(round(cx + r * math.cos(math.radians(a))), round(cy + r * math.sin(math.radians(a))))] = BLACK


def sign(kind, p):
    # The sign sits in the box (19, 19) to (30, 30).
    if kind == "vguide":
        for y in range(19, 31, 2):
            p[(24, y)] = BLACK
    elif kind == "hguide":
        for x in range(19, 31, 2):
            p[(x, 24)] = BLACK
    elif kind == "crossing":
        for i in range(19, 31, 2):
            p[(24, i)] = BLACK
            p[(i, 24)] = BLACK
    elif kind == "grid":
        for x in (20, 24, 28):
            for y in (20, 24, 28):
                p[(x, y)] = BLACK
    elif kind == "end":
        for x in range(21, 28):
            for y in range(21, 28):
                p[(x, y)] = BLACK
    elif kind == "mid":
        line(p, 19, 29, 30, 29)
        line(p, 24, 22, 24, 29)
        line(p, 22, 24, 24, 22)
        line(p, 26, 24, 24, 22)
    elif kind == "centre":
        circle(p, 24, 24, 5)
        p[(24, 24)] = BLACK
    elif kind == "valign":
        line(p, 24, 19, 24, 30)
        line(p, 21, 22, 24, 19)
        line(p, 27, 22, 24, 19)
    elif kind == "halign":
        line(p, 19, 24, 30, 24)
        line(p, 27, 21, 30, 24)
        line(p, 27, 27, 30, 24)
    elif kind == "angle":
        line(p, 19, 30, 30, 30)
        line(p, 19, 30, 29, 20)
    elif kind == "dot":
        p[(24, 24)] = BLACK


def outline(pixels):
    # A white rim makes the black strokes readable on any background.
    rim = {}
    for (x, y) in pixels:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                q = (x + dx, y + dy)
                if q not in pixels and 0 <= q[0] < SIZE and 0 <= q[1] < SIZE:
                    rim[q] = WHITE
    pixels.update(rim)


CURSORS = {
    475: None, 465: "vguide", 466: "hguide", 476: "dot", 467: "crossing", 468: "grid", 469: "end",
    470: "mid", 471: "centre", 472: "valign", 473: "halign", 474: "angle",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for cid, kind in sorted(CURSORS.items()):
        pixels = {}
        cross_hair(pixels)
        if kind:
            sign(kind, pixels)
        outline(pixels)
        write_png(os.path.join(OUT, "%d.png" % cid), SIZE, SIZE, lambda x, y: pixels.get((x, y), GREEN))


if __name__ == "__main__":
    main()
