#!/usr/bin/env python3
"""Draws the pictures of the pocket form in the language bundle: the pocket cleared by offset
rings (one picture per cut direction), by raster lines alone, and by raster lines with a boundary
pass (first or last, per cut direction), plus the toolbox icons of the pocket and inlay pocket.

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import math
import os

from make_form_pictures import BACK, blend, clamp, sd_box
from make_pictures import OUT, write_png

WALL = (120, 90, 50)
FLOOR = (236, 214, 178)
PATH = (40, 70, 150)
ARROW = (200, 30, 30)

W, H = 100, 60
CX, CY, HX, HY, R = 50, 30, 44, 24, 5


def pocket(px, py):
    return sd_box(px, py, CX, CY, HX - R, HY - R) - R


def line(d, width=1.2):
    return clamp(width / 2 + 0.5 - abs(d))


def arrow(px, py, clockwise):
    """A small arrow head on the outer ring's top edge, pointing the way the tool travels."""
    tip_x = 56 if clockwise else 44
    base_x = 48 if clockwise else 52
    y = CY - HY + 4
    if min(tip_x, base_x) <= px <= max(tip_x, base_x):
        half = 3.5 * abs(px - tip_x) / abs(tip_x - base_x)
        return abs(py - y) <= half
    return False


def picture(rings=False, raster=False, boundary=False, clockwise=True):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = pocket(px, py)
        colour = blend(BACK, FLOOR, clamp(0.5 - d))
        colour = blend(colour, WALL, line(d, 1.6))
        ink = 0.0
        if rings and -22 <= d <= -2.5:
            k = (-d - 4.0) / 4.0
            ink = max(ink, line((k - round(k)) * 4.0))
        if raster and d <= -4.0 + (0 if boundary else 1.5):
            k = (py - CY) / 4.0
            ink = max(ink, line((k - round(k)) * 4.0))
        if boundary:
            ink = max(ink, line(d + 4.0))
        colour = blend(colour, PATH, ink)
        if (rings or boundary) and arrow(px, py, clockwise):
            colour = ARROW
        return colour

    return pixel


def icon(inlay):
    size = 32

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = sd_box(px, py, 16, 16, 9, 9) - 4
        inside = clamp(0.5 - d)
        k = (-d - 3.0) / 3.0
        ring = line((k - round(k)) * 3.0) if -10 <= d <= -2 else 0.0
        colour = blend(FLOOR, PATH, ring)
        edge = line(d, 1.8)
        colour = blend(colour, WALL, edge)
        if inlay and 12 <= px <= 20 and 12 <= py <= 20:
            colour = ARROW
        return colour + (int(round(255 * max(edge, inside))),)

    return pixel


def main():
    pictures = {
        292: picture(rings=True, clockwise=True),
        291: picture(rings=True, clockwise=False),
        439: picture(raster=True),
        443: picture(raster=True, boundary=True, clockwise=True),
        442: picture(raster=True, boundary=True, clockwise=False),
        440: picture(raster=True, boundary=True, clockwise=True),
        441: picture(raster=True, boundary=True, clockwise=False),
    }
    for pid, pixel in pictures.items():
        write_png(os.path.join(OUT, "%d.png" % pid), W, H, pixel)
    write_png(os.path.join(OUT, "600.png"), 32, 32, icon(False), alpha=True)
    write_png(os.path.join(OUT, "577.png"), 32, 32, icon(True), alpha=True)


if __name__ == "__main__":
    main()
