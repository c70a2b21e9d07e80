#!/usr/bin/env python3
"""Draws the pictures of the envelope distortion form in the language bundle: its toolbox icon (655,
shown as the form's picture 623) and the two selection marks, not usable (544) and usable (545).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import math
import os

from make_form_pictures import sd_segment, shape_picture
from make_pictures import OUT, write_png

SIZE = 32


def envelope_icon(px, py):
    """A square bent into a bulging envelope, with its mapping grid."""
    def warp(u, v):
        x = 5 + 22 * u
        y = 27 - 22 * v - 4 * math.sin(math.pi * u) * v
        return x, y

    d = 99.0
    steps = 12
    for k in range(5):
        t = k / 4
        for i in range(steps):
            a, b = i / steps, (i + 1) / steps
            for p, q in ((warp(a, t), warp(b, t)), (warp(t, a), warp(t, b))):
                d = min(d, sd_segment(px, py, p[0], p[1], q[0], q[1]) + (0.0 if k in (0, 4) else 0.5))
    return d


def cross_mark(px, py):
    c = SIZE / 2
    ring = abs(math.hypot(px - c, py - c) - 12)
    bars = min(sd_segment(px, py, 10, 10, 22, 22), sd_segment(px, py, 22, 10, 10, 22))
    return min(ring, bars)


def tick_mark(px, py):
    c = SIZE / 2
    ring = abs(math.hypot(px - c, py - c) - 12)
    tick = min(sd_segment(px, py, 9, 17, 14, 22), sd_segment(px, py, 14, 22, 23, 10))
    return min(ring, tick)


def main():
    pictures = (
        (655, envelope_icon, (40, 70, 150), (214, 226, 250)),
        (544, cross_mark, (190, 30, 30), (250, 220, 220)),
        (545, tick_mark, (30, 140, 40), (220, 245, 220)),
    )
    for pid, sdf, stroke, fill in pictures:
        write_png(os.path.join(OUT, "%d.png" % pid), SIZE, SIZE,
                  shape_picture(sdf, SIZE, SIZE, alpha=True, stroke=stroke, fill=fill, line=2.0), alpha=True)


if __name__ == "__main__":
    main()
