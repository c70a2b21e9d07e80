#!/usr/bin/env python3
"""Draws the simulation form's pictures and the icons of its run buttons.

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used. Icons (24 x 24, with alpha): 632 animate, 631 stop, 634 next move, 633 step to the
next rapid. Pictures (64 x 48, or 40 x 32 for the material swatches): 188 the material coloured
block, 189 the block with its inlay floor coloured, 190 the tool moving along its cut (animation on),
194 the finished cut (animation off), 191 a textured swatch, 195 a plain swatch, 192 and 193
spare swatches the form keeps hidden.
"""
import math
import os

from make_pictures import OUT, write_png
from make_toolpath_list_icons import box, circle, clamp, triangle

ICON = 24
GREEN = (40, 140, 60)
RED = (190, 40, 40)
BLUE = (40, 90, 170)
BACK = (255, 255, 255)
MATERIAL = (226, 184, 120)
MATERIAL_DARK = (176, 130, 70)
INLAY = (255, 204, 0)
TOOL = (120, 130, 150)


def shape_icon(sdf, colour):
    def pixel(x, y):
        a = clamp(0.5 - sdf(x + 0.5, y + 0.5))
        return colour + (int(round(255 * a)),)
    return pixel


def play(px, py):
    return triangle(px, py, (7, 4), (20, 12), (7, 20))


def stop(px, py):
    return box(px, py, 6, 6, 18, 18)


def next_move(px, py):
    # A short bar and an arrow head: one move.
    return min(box(px, py, 4, 10, 12, 14), triangle(px, py, (12, 5), (20, 12), (12, 19)))


def step(px, py):
    # Two heads and an end bar: on to the next rapid.
    return min(triangle(px, py, (3, 5), (11, 12), (3, 19)), triangle(px, py, (11, 5), (19, 12), (11, 19)),
               box(px, py, 19, 5, 22, 19))


def block_picture(inlay):
    """A block seen from the front with a groove cut into its top."""
    def pixel(x, y):
        if 30 <= y <= 42 and 4 <= x <= 59:
            return MATERIAL_DARK if y > 38 else MATERIAL
        if 12 <= y < 30 and 4 <= x <= 59:
            in_groove = 24 <= x <= 38 and y >= 16
            if in_groove:
                return INLAY if inlay and y >= 26 else BACK
            return MATERIAL
        return BACK
    return pixel


def cut_picture(animated):
    def pixel(x, y):
        # The top of the block with a cut along it; with animation the tool half way along.
        if 20 <= y <= 40 and 4 <= x <= 59:
            if 27 <= y <= 33 and 8 <= x <= (32 if animated else 56):
                return MATERIAL_DARK
            return MATERIAL
        if animated and math.hypot(x - 34, y - 14) < 6 and y < 24:
            return TOOL
        if animated and 31 <= x <= 37 and y < 10:
            return TOOL
        return BACK
    return pixel


def swatch(textured):
    def pixel(x, y):
        if x in (0, 39) or y in (0, 31):
            return (120, 120, 120)
        if not textured:
            return INLAY
        t = (math.sin((x / 40 * 4 + math.sin(y / 6) * 0.4) * 2 * math.pi) + 1) / 2
        return tuple(int(MATERIAL[i] + (MATERIAL_DARK[i] - MATERIAL[i]) * t ** 3) for i in range(3))
    return pixel


def main():
    for name, sdf, colour in ((632, play, GREEN), (631, stop, RED), (634, next_move, BLUE), (633, step, BLUE)):
        write_png(os.path.join(OUT, f"{name}.png"), ICON, ICON, shape_icon(sdf, colour), alpha=True)
    pictures = {188: block_picture(False), 189: block_picture(True), 190: cut_picture(True), 194: cut_picture(False)}
    for name, pixel in pictures.items():
        write_png(os.path.join(OUT, f"{name}.png"), 64, 48, pixel)
    for name, textured in ((191, True), (195, False), (192, True), (193, False)):
        write_png(os.path.join(OUT, f"{name}.png"), 40, 32, swatch(textured))


if __name__ == "__main__":
    main()
