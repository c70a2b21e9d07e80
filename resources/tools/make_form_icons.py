#!/usr/bin/env python3
"""Draws the 32 x 32 toolbox icons of the machining forms in the language bundle: the profile
(276), the inlay profile (578), the inlay pocket profile (579), the holding tabs (599), the
toolpath save form (207) and the machining time summary (231).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import math
import os

from make_form_pictures import blend, clamp, sd_box
from make_pictures import OUT, write_png

PART = (205, 205, 205)
VECTOR = (40, 40, 40)
PATH = (30, 90, 220)
ACCENT = (200, 30, 30)
PAPER = (250, 250, 245)


def line(d, width=1.6):
    return clamp(width / 2 + 0.5 - abs(d))


def profile_icon(inlay, pocket):
    """A rounded part with the tool path round it; inlays show a step, the pocket one a floor."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = sd_box(px, py, 16, 16, 7, 7) - 3
        inside = clamp(0.5 - d)
        colour = blend((255, 255, 255), PART, inside)
        if pocket and d < -3:
            colour = blend(colour, (236, 214, 178), 1.0)
        colour = blend(colour, VECTOR, line(d, 1.4))
        path = line(d - 4.0, 1.8)
        colour = blend(colour, PATH, path)
        if inlay and 14 <= px <= 18 and 6 <= py <= 26 and d < 0:
            colour = ACCENT
        alpha = max(inside, path, line(d, 1.4))
        return colour + (int(round(255 * alpha)),)

    return pixel


def tabs_icon():
    """A path round a part with two raised bridges, the holding tabs."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = sd_box(px, py, 16, 16, 9, 9) - 2
        inside = clamp(0.5 - d)
        colour = blend((255, 255, 255), PART, inside)
        colour = blend(colour, PATH, line(d - 2.5, 1.8))
        alpha = max(inside, line(d - 2.5, 1.8))
        for tx, ty, hx, hy in ((16, 3.5, 3, 2), (16, 28.5, 3, 2)):
            tab = clamp(0.5 - sd_box(px, py, tx, ty, hx, hy))
            colour = blend(colour, ACCENT, tab)
            alpha = max(alpha, tab)
        return colour + (int(round(255 * alpha)),)

    return pixel


def save_icon():
    """A sheet of G-code lines with a blue arrow into it."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = sd_box(px, py, 14, 16, 9, 12)
        inside = clamp(0.5 - d)
        colour = blend((255, 255, 255), PAPER, inside)
        colour = blend(colour, VECTOR, line(d, 1.2))
        alpha = max(inside, line(d, 1.2))
        if -10 < px - 14 < 7 and inside > 0.5:
            for row in (9, 14, 19, 24):
                colour = blend(colour, (90, 90, 90), line(py - row, 1.2) * (1.0 if px < 19 else 0.0))
        # The arrow: a shaft from the right edge and a head pointing at the sheet.
        shaft = clamp(0.5 - sd_box(px, py, 26, 16, 4, 1.5))
        head = 1.0 if 18 <= px <= 23 and abs(py - 16) <= (px - 18) * 0.9 else 0.0
        arrow = max(shaft, head)
        colour = blend(colour, PATH, arrow)
        alpha = max(alpha, arrow)
        return colour + (int(round(255 * alpha)),)

    return pixel


def time_icon():
    """A clock face at ten past ten."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        r = math.hypot(px - 16, py - 16)
        inside = clamp(13.5 - r)
        colour = blend((255, 255, 255), PAPER, inside)
        colour = blend(colour, VECTOR, line(r - 13, 1.8))
        alpha = max(inside, line(r - 13, 1.8))
        for angle, length, width in ((-60.0, 9.0, 1.8), (-150.0, 6.0, 2.2)):
            a = math.radians(angle)
            ux, uy = math.cos(a), math.sin(a)
            t = (px - 16) * ux + (py - 16) * uy
            if 0.0 <= t <= length:
                dist = abs(-(px - 16) * uy + (py - 16) * ux)
                colour = blend(colour, ACCENT if length > 7 else VECTOR, line(dist, width))
        return colour + (int(round(255 * alpha)),)

    return pixel


def main():
    icons = {
        276: profile_icon(False, False),
        578: profile_icon(True, False),
        579: profile_icon(True, True),
        599: tabs_icon(),
        207: save_icon(),
        231: time_icon(),
    }
    for pid, pixel in icons.items():
        write_png(os.path.join(OUT, "%d.png" % pid), 32, 32, pixel, alpha=True)


if __name__ == "__main__":
    main()
