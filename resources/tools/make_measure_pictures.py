#!/usr/bin/env python3
"""Draws the measure form's pictures in the language bundle: the span kinds under the cursor (a
straight span 373, a Bezier span 374, an arc span 375), the picture shown beside any of them
(376: a ruler), and the form's toolbox icon 348 (a ruler with a measuring line).

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used.
"""
import math
import os

from make_form_pictures import blend, clamp, sd_box
from make_pictures import OUT, write_png

BACK = (255, 255, 255)
SPAN = (40, 70, 150)
NODE = (200, 30, 30)
RULER = (236, 200, 110)
TICK = (90, 70, 30)
SIZE = 32


def line_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def bezier_points(p0, p1, p2, p3, n=48):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append(tuple(u * u * u * p0[k] + 3 * u * u * t * p1[k] + 3 * u * t * t * p2[k] + t * t * t * p3[k]
                         for k in range(2)))
    return pts


def polyline_distance(px, py, pts):
    return min(line_distance(px, py, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))


def span_picture(distance, ends):
    """A span drawn by its distance function, with its two end nodes."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        colour = blend(BACK, SPAN, clamp(1.3 - distance(px, py)))
        for ex, ey in ends:
            node = sd_box(px, py, ex, ey, 2.5, 2.5)
            colour = blend(colour, NODE, clamp(0.5 - node))
        return colour

    return pixel


def ruler(px, py, colour, top=11.0, bottom=21.0):
    body = sd_box(px, py, 16, (top + bottom) / 2, 13.5, (bottom - top) / 2)
    colour = blend(colour, RULER, clamp(0.5 - body))
    colour = blend(colour, TICK, clamp(1.2 - abs(body)) * 0.8)
    for i in range(6):
        x = 5.5 + i * 4.2
        length = 6 if i % 2 == 0 else 4
        if top <= py <= top + length:
            colour = blend(colour, TICK, clamp(0.9 - abs(px - x)))
    return colour


def ruler_picture(pixel_x, pixel_y):
    return ruler(pixel_x + 0.5, pixel_y + 0.5, BACK)


def measure_icon(x, y):
    px, py = x + 0.5, y + 0.5
    colour = ruler(px, py, BACK, 16.0, 26.0)
    # The measuring line with its two end marks above the ruler.
    colour = blend(colour, SPAN, clamp(1.3 - line_distance(px, py, 4, 7, 28, 7)))
    for ex in (4, 28):
        colour = blend(colour, SPAN, clamp(1.3 - line_distance(px, py, ex, 3, ex, 11)))
    return colour


def main():
    line = span_picture(lambda px, py: line_distance(px, py, 5, 26, 27, 6), [(5, 26), (27, 6)])
    curve = bezier_points((4, 26), (8, 2), (22, 30), (28, 6))
    bezier = span_picture(lambda px, py: polyline_distance(px, py, curve), [(4, 26), (28, 6)])
    arc = span_picture(lambda px, py: abs(math.hypot(px - 16, py - 22) - 12) if py <= 22.5 else 99,
                       [(4, 22), (28, 22)])
    for number, pixel in ((373, line), (374, bezier), (375, arc), (376, ruler_picture), (348, measure_icon)):
        write_png(os.path.join(OUT, f"{number}.png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    main()
