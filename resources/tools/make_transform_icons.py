#!/usr/bin/env python3
"""Draws the toolbox icons of the move (234), size (235), rotate (236) and mirror (237) forms in
the language bundle; the main frame shows them as the forms' pictures 230, 229, 232 and 233.

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import math
import os

from make_form_pictures import sd_box, sd_segment, shape_picture
from make_pictures import OUT, write_png

SIZE = 32


def arrow(px, py, ax, ay, bx, by, head=4.0):
    """A stroke from a to b with a head at b."""
    d = sd_segment(px, py, ax, ay, bx, by)
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    for side in (-1, 1):
        hx = bx - head * (ux - side * uy * 0.8)
        hy = by - head * (uy + side * ux * 0.8)
        d = min(d, sd_segment(px, py, bx, by, hx, hy))
    return d


def move_icon(px, py):
    c = SIZE / 2
    d = abs(sd_box(px, py, c, c, 6, 6))
    for bx, by in ((c, 2), (c, SIZE - 2), (2, c), (SIZE - 2, c)):
        d = min(d, arrow(px, py, c, c, bx, by))
    return d


def size_icon(px, py):
    small = abs(sd_box(px, py, 10, SIZE - 10, 6, 6))
    large = abs(sd_box(px, py, 16, 16, 13, 13))
    dashed = large if (int(px + py) // 3) % 2 == 0 else 99.0
    return min(small, dashed, arrow(px, py, 14, SIZE - 14, SIZE - 5, 5))


def rotate_icon(px, py):
    c = SIZE / 2
    # A square turned by 45 degrees, and an arc with a head round it.
    u, v = (px - c + py - c) / math.sqrt(2), (px - c - (py - c)) / math.sqrt(2)
    square = abs(sd_box(u, v, 0, 0, 6, 6))
    angle = math.atan2(py - c, px - c)
    ring = abs(math.hypot(px - c, py - c) - 13) if -2.6 < angle < 1.2 else 99.0
    end = (c + 13 * math.cos(1.2), c + 13 * math.sin(1.2))
    head = min(sd_segment(px, py, end[0], end[1], end[0] + 4, end[1] - 2),
               sd_segment(px, py, end[0], end[1], end[0] + 1, end[1] - 5))
    return min(square, ring, head)


def mirror_icon(px, py):
    c = SIZE / 2

    def triangle(qx):
        # A right triangle with its upright side next to the line.
        return max(-qx + 3, qx - 13, -(py - 5), (py - 27) + (qx - 3) * 1.6)

    left = abs(triangle(c - px))
    right = abs(triangle(px - c))
    line = abs(px - c) if (int(py) // 3) % 2 == 0 else 99.0
    return min(left, right, line)


def main():
    for pid, sdf in ((234, move_icon), (235, size_icon), (236, rotate_icon), (237, mirror_icon)):
        write_png(os.path.join(OUT, "%d.png" % pid), SIZE, SIZE, shape_picture(sdf, SIZE, SIZE, alpha=True),
                  alpha=True)


if __name__ == "__main__":
    main()
