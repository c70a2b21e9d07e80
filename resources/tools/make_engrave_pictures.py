#!/usr/bin/env python3
"""Draws the pictures of the quick engrave form in the language bundle: an outline engraved along
the vectors (450), a fill by offset rings starting on the vectors (452), by raster lines (449) and
by crossed raster lines (448), plus the toolbox icons of the quick engrave form (427) and of the
imported toolpath form (345).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import os

from make_form_pictures import BACK, blend, clamp, sd_box
from make_pictures import OUT, write_png

WALL = (120, 90, 50)
FLOOR = (236, 214, 178)
PATH = (40, 70, 150)
ACCENT = (200, 30, 30)

W, H = 100, 60
CX, CY, HX, HY, R = 50, 30, 44, 24, 5


def shape(px, py):
    return sd_box(px, py, CX, CY, HX - R, HY - R) - R


def line(d, width=1.2):
    return clamp(width / 2 + 0.5 - abs(d))


def picture(outline=False, rings=False, raster=False, cross=False):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = shape(px, py)
        colour = blend(BACK, FLOOR, clamp(0.5 - d) if not outline else 0.0)
        colour = blend(colour, WALL, line(d, 1.0))
        ink = 0.0
        if outline:
            ink = line(d, 2.4)
        if rings and d <= 0.5:
            k = -d / 4.0
            ink = max(ink, line((k - round(k)) * 4.0))
        if raster and d <= 0.0:
            k = (py - CY) / 4.0
            ink = max(ink, line((k - round(k)) * 4.0))
        if cross and d <= 0.0:
            k = (px - CX) / 4.0
            ink = max(ink, line((k - round(k)) * 4.0))
        return blend(colour, PATH, ink)

    return pixel


def icon(imported):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if imported:
            # A page with a toolpath on it.
            d = sd_box(px, py, 16, 16, 10, 13)
            inside = clamp(0.5 - d)
            colour = blend((250, 250, 245), (90, 90, 90), line(d, 1.4))
            wave = abs(py - 16 - 5 * ((px - 16) / 8.0) ** 2 + 3)
            colour = blend(colour, ACCENT, line(wave, 1.8) if abs(px - 16) < 7 else 0.0)
            return colour + (int(round(255 * max(inside, line(d, 1.4)))),)
        # A letter A scratched by a V-bit.
        bar = line(py - 19, 2.0) if 11 <= px <= 21 else 0.0
        left = line(abs((px - 16) + (27 - py) * 0.4), 2.4) if 5 <= py <= 28 and px <= 16.5 else 0.0
        right = line(abs((px - 16) - (27 - py) * 0.4), 2.4) if 5 <= py <= 28 and px >= 15.5 else 0.0
        ink = max(left, right, bar)
        colour = blend((255, 255, 255), ACCENT, ink)
        return colour + (int(round(255 * ink)),)

    return pixel


def main():
    pictures = {
        450: picture(outline=True),
        452: picture(rings=True),
        449: picture(raster=True),
        448: picture(raster=True, cross=True),
    }
    for pid, pixel in pictures.items():
        write_png(os.path.join(OUT, "%d.png" % pid), W, H, pixel)
    write_png(os.path.join(OUT, "427.png"), 32, 32, icon(False), alpha=True)
    write_png(os.path.join(OUT, "345.png"), 32, 32, icon(True), alpha=True)


if __name__ == "__main__":
    main()
