#!/usr/bin/env python3
"""Draws the pictures of the profile form that show the cut side and direction (293 to 298).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. A grey part with
its vector in black and the tool's path in blue (outside, inside or on the vector), with arrows
along the path in the direction of cut.
"""
import math
import os

from make_pictures import OUT, write_png
from make_form_pictures import blend, clamp, sd_box

BACK = (255, 255, 255)
PART = (205, 205, 205)
VECTOR = (0, 0, 0)
PATH = (30, 90, 220)
ARROW = (200, 30, 30)
W, H = 100, 60
CX, CY, HX, HY = 50, 30, 28, 15


def picture(side, clockwise):
    offset = {"outside": 7, "inside": -6, "on": 0}[side]

    def sdf_part(px, py):
        return sd_box(px, py, CX, CY, HX, HY)

    def sdf_path(px, py):
        if offset >= 0:
            return sd_box(px, py, CX, CY, HX, HY) - offset
        return sd_box(px, py, CX, CY, HX + offset, HY + offset)

    # Arrow heads at the middle of the top and bottom edges of the path.
    top_y = CY - HY - offset
    bottom_y = CY + HY + offset
    heads = [(CX, top_y, 1 if clockwise else -1), (CX, bottom_y, -1 if clockwise else 1)]

    def in_head(px, py):
        for hx, hy, d in heads:
            # A triangle pointing along d: tip at hx + 5d, base 5 behind it, half height 4.
            t = (px - hx) * d
            if -4 <= t <= 5 and abs(py - hy) <= (5 - t) * 4 / 9:
                return True
        return False

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = sdf_part(px, py)
        colour = blend(BACK, PART, clamp(0.5 - d))
        colour = blend(colour, VECTOR, clamp(1.0 - abs(d)))
        p = sdf_path(px, py)
        colour = blend(colour, PATH, clamp(1.6 - abs(p)))
        if in_head(px, py):
            colour = ARROW
        return colour

    return pixel


def main():
    # Direction 0 cuts clockwise outside and on the vector, anticlockwise inside.
    pictures = {
        295: ("outside", False), 296: ("outside", True),
        297: ("inside", True), 298: ("inside", False),
        293: ("on", False), 294: ("on", True),
    }
    for pid, (side, clockwise) in pictures.items():
        write_png(os.path.join(OUT, "%d.png" % pid), W, H, picture(side, clockwise))


if __name__ == "__main__":
    main()
