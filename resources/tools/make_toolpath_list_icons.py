#!/usr/bin/env python3
"""Draws the 16 x 16 icons of the toolpath list and the toolpath management window.

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used. 217 and 218 are the move down and up arrows, 425 the management window's button,
280 to 288 and 352 the tool kinds of the list's rows (ball nose, end mill, radiused end mill,
V-bit, engraving, radiused engraving, drill, unused, form tool, diamond drag).
"""
import math
import os

from make_pictures import OUT, write_png

SIZE = 16
STEEL = (90, 104, 128)
LIGHT = (176, 190, 214)
ARROW = (40, 110, 60)


def clamp(v):
    return max(0.0, min(1.0, v))


def picture(sdf, colour):
    """An anti-aliased filled shape from its signed distance."""
    def pixel(x, y):
        a = clamp(0.5 - sdf(x + 0.5, y + 0.5))
        return colour + (int(round(255 * a)),)
    return pixel


def box(px, py, x0, y0, x1, y1):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0)


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def halfplane(px, py, ax, ay, bx, by):
    """Positive on the right of a->b (screen coordinates)."""
    nx, ny = by - ay, -(bx - ax)
    n = math.hypot(nx, ny)
    return ((px - ax) * nx + (py - ay) * ny) / n


def triangle(px, py, a, b, c):
    return max(halfplane(px, py, *a, *b), halfplane(px, py, *b, *c), halfplane(px, py, *c, *a))


def tool(tip):
    """A shank from the top and a cutting part whose bottom is tip(px, py)."""
    def sdf(px, py):
        shank = box(px, py, 6, 0.5, 10, 6)
        return min(shank, tip(px, py))
    return sdf


TIPS = {
    280: lambda px, py: min(box(px, py, 4, 6, 12, 11.5), circle(px, py, 8, 11.5, 4)),  # ball nose
    281: lambda px, py: box(px, py, 4, 6, 12, 15.5),  # end mill
    282: lambda px, py: min(box(px, py, 4, 6, 12, 13), box(px, py, 6, 6, 10, 15.5),
                            circle(px, py, 6, 13.5, 2), circle(px, py, 10, 13.5, 2)),  # radiused
    283: lambda px, py: min(box(px, py, 3, 6, 13, 7.5), triangle(px, py, (3, 7.5), (13, 7.5), (8, 15.5))),  # V-bit
    284: lambda px, py: min(box(px, py, 5, 6, 11, 9), triangle(px, py, (5, 9), (11, 9), (8, 15.5))),  # engraving
    285: lambda px, py: min(box(px, py, 5, 6, 11, 9), triangle(px, py, (5, 9), (11, 9), (8, 14)),
                            circle(px, py, 8, 13.5, 1.8)),  # radiused engraving
    286: lambda px, py: min(box(px, py, 5, 6, 11, 12), triangle(px, py, (5, 12), (11, 12), (8, 15.5))),  # drill
    287: lambda px, py: box(px, py, 5, 6, 11, 15.5),  # unused kind
    288: lambda px, py: min(box(px, py, 4, 6, 12, 9), circle(px, py, 8, 12, 3.5)),  # form tool
    352: lambda px, py: triangle(px, py, (8, 6), (12, 11), (8, 15.5)) if px >= 8 else
    triangle(px, py, (8, 6), (8, 15.5), (4, 11)),  # diamond drag
}


def arrow(up):
    def sdf(px, py):
        y = py if up else SIZE - py
        head = triangle(px, y, (8, 1.5), (14, 8.5), (2, 8.5))
        stem = box(px, y, 5.5, 8, 10.5, 14.5)
        return min(head, stem)
    return sdf




def main():
    for pid, tip in TIPS.items():
        write_png(os.path.join(OUT, "%d.png" % pid), SIZE, SIZE, picture(tool(tip), STEEL), alpha=True)
    write_png(os.path.join(OUT, "218.png"), SIZE, SIZE, picture(arrow(True), ARROW), alpha=True)
    write_png(os.path.join(OUT, "217.png"), SIZE, SIZE, picture(arrow(False), ARROW), alpha=True)

    def lines(px, py):
        d = max(box(px, py, 1.5, 2.5, 14.5, 13.5), -box(px, py, 3, 5.5, 13, 12))
        for row in (7, 9.5):
            d = min(d, box(px, py, 4.5, row - 0.6, 11.5, row + 0.6))
        return d
    write_png(os.path.join(OUT, "425.png"), SIZE, SIZE, picture(lines, STEEL), alpha=True)


if __name__ == "__main__":
    main()
