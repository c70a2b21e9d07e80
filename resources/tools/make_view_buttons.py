#!/usr/bin/env python3
"""Draws picture 303 of the language bundle: the 3D view's strip of five view buttons.

125 x 20 pixels with alpha, five 25-pixel cells: zoom to the extents, iso view, top view, side
view, front view. Run it from anywhere; it rewrites Language/ENU/bitmaps/303.png. Only the
standard library is used.
"""
import os

from make_pictures import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "Language", "ENU", "bitmaps", "303.png")
W, H, CELL = 125, 20, 25
INK = (40, 60, 110, 255)
FACE = (60, 110, 200, 255)


def inside_button(cx, y):
    # A rounded face with a margin of one pixel, corners cut by two.
    if cx < 1 or cx > 23 or y < 1 or y > 18:
        return False
    corner = min(cx - 1, 23 - cx) + min(y - 1, 18 - y)
    return corner >= 2


def on_segment(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    qx, qy = x0 + t * dx - px, y0 + t * dy - py
    return qx * qx + qy * qy <= 0.36


def glyph(cell, x, y):
    """True where the button's symbol is drawn (cell-local x 0..24, y 0..19)."""
    lines = []
    if cell == 0:  # extents: four corner brackets round a dot
        lines = [(5, 4, 9, 4), (5, 4, 5, 8), (19, 4, 15, 4), (19, 4, 19, 8),
                 (5, 15, 9, 15), (5, 15, 5, 11), (19, 15, 15, 15), (19, 15, 19, 11)]
        if 11 <= x <= 13 and 8 <= y <= 11:
            return True
    elif cell == 1:  # iso: a cube in three-quarter view
        lines = [(7, 7, 12, 4), (12, 4, 18, 7), (18, 7, 13, 10), (13, 10, 7, 7),
                 (7, 7, 7, 13), (13, 10, 13, 16), (18, 7, 18, 13), (7, 13, 13, 16), (13, 16, 18, 13)]
    elif cell == 2:  # top: a square seen from above with its centre
        lines = [(6, 4, 18, 4), (18, 4, 18, 15), (18, 15, 6, 15), (6, 15, 6, 4)]
        if 11 <= x <= 13 and 9 <= y <= 10:
            return True
    elif cell == 3:  # side: a low block from its end, with the axis arrow going in
        lines = [(9, 6, 15, 6), (15, 6, 15, 14), (15, 14, 9, 14), (9, 14, 9, 6), (4, 10, 8, 10)]
    else:  # front: a wide low block from the front
        lines = [(4, 8, 20, 8), (20, 8, 20, 13), (20, 13, 4, 13), (4, 13, 4, 8), (12, 3, 12, 7)]
    return any(on_segment(x, y, *seg) for seg in lines)


def pixel(x, y):
    cell, cx = divmod(x, CELL)
    if not inside_button(cx, y):
        return (0, 0, 0, 0)
    if glyph(cell, cx, y):
        return INK
    edge = cx in (1, 23) or y in (1, 18) or not inside_button(cx - 1, y) or not inside_button(cx + 1, y) \
        or not inside_button(cx, y - 1) or not inside_button(cx, y + 1)
    if edge:
        return FACE
    shade = int(245 - 30 * y / H)
    return (shade, shade, 255, 200)


if __name__ == "__main__":
    write_png(OUT, W, H, pixel, alpha=True)
