#!/usr/bin/env python3
"""Draws the pictures of the product option library: the splash pictures 271 (normal) and 263
(while the PostScript base fonts are prepared), and the start-up panel's pictures 223 and 259,
which carry an alpha channel.

It rewrites the PNG files under ZentuRes/pictures/. Only the standard library is used.
"""
import math
import os

from make_pictures import mix, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "ZentuRes", "pictures")


def splash(accent):
    top, bottom = (28, 52, 92), (12, 22, 40)

    def pixel(x, y):
        c = mix(top, bottom, y / 299)
        # A router bit's path: a wave across the lower third.
        wave = 210 + 18 * math.sin(x / 38.0)
        if abs(y - wave) < 3:
            c = accent
        if 40 <= y < 44 and 40 <= x < 200:
            c = (230, 230, 230)
        return c
    return pixel


def panel_icon(colour):
    def pixel(x, y):
        dx, dy = x - 23.5, y - 23.5
        d = (dx * dx + dy * dy) ** 0.5
        a = 255 if d < 20 else max(0, int(255 * (22 - d) / 2)) if d < 22 else 0
        shade = mix(colour, (255, 255, 255), max(0.0, -dy / 40))
        return shade + (a,)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "271.png"), 480, 300, splash((90, 200, 255)))
    write_png(os.path.join(OUT, "263.png"), 480, 300, splash((255, 190, 60)))
    write_png(os.path.join(OUT, "223.png"), 48, 48, panel_icon((40, 120, 210)), alpha=True)
    write_png(os.path.join(OUT, "259.png"), 48, 48, panel_icon((60, 160, 80)), alpha=True)


if __name__ == "__main__":
    main()
