#!/usr/bin/env python3
"""Draws the pictures of the text form: the two 32 x 32 caption icons (bitmap 344 for text in a
box, 347 for text at a point; the main frame files them under the forms' pictures 279 and 344)
and the 15 x 15 font kind marks of its font list (341 TrueType, 610 other scalable).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import os

from make_form_pictures import blend, clamp, sd_box
from make_pictures import OUT, write_png

INK = (40, 40, 40)
BOX = (30, 90, 220)
MARK_TT = (30, 90, 220)
MARK_OTHER = (120, 120, 120)


def letter_t(px, py, cx, top, size):
    """Distance-like coverage of a capital T of the size with its bar at top."""
    bar = clamp(0.5 - sd_box(px, py, cx, top + size * 0.08, size * 0.42, size * 0.08))
    stem = clamp(0.5 - sd_box(px, py, cx, top + size * 0.55, size * 0.09, size * 0.45))
    return max(bar, stem)


def text_icon(boxed):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        ink = letter_t(px, py, 16, 7, 18)
        colour, alpha = INK, ink
        if boxed:
            frame = clamp(1.2 - abs(sd_box(px, py, 16, 16, 13, 13)))
            colour = blend(BOX, INK, ink) if ink > 0 else BOX
            alpha = max(ink, frame)
        else:
            cross = clamp(1.0 - abs(px - 16)) * (py > 27) + clamp(1.0 - abs(py - 27)) * (12 < px < 20)
            alpha = max(ink, clamp(cross))
            colour = blend(BOX, INK, ink) if cross > 0 and ink == 0 else INK
        return colour + (int(round(255 * alpha)),)

    return pixel


def mark(colour, double):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        ink = letter_t(px, py, 6 if double else 7.5, 2, 11)
        if double:
            ink = max(ink, letter_t(px, py, 10, 5, 9))
        return blend((255, 255, 255), colour, ink)

    return pixel


def main():
    write_png(os.path.join(OUT, "344.png"), 32, 32, text_icon(True), alpha=True)
    write_png(os.path.join(OUT, "347.png"), 32, 32, text_icon(False), alpha=True)
    write_png(os.path.join(OUT, "341.png"), 15, 15, mark(MARK_TT, True))
    write_png(os.path.join(OUT, "610.png"), 15, 15, mark(MARK_OTHER, False))


if __name__ == "__main__":
    main()
