#!/usr/bin/env python3
"""Draws the pictures of the rectangle, ellipse, circle, join and job setup forms in the language bundle.

Run it from anywhere; it rewrites their PNG files under Language/ENU/bitmaps/. Only the standard
library is used. Shapes are drawn from signed distances, so their outlines come out smooth.
"""
import math
import os

from make_pictures import OUT, write_png

STROKE = (40, 70, 150)
FILL = (214, 226, 250)
BACK = (255, 255, 255)


def clamp(v):
    return max(0.0, min(1.0, v))


def blend(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def sd_box(px, py, cx, cy, hx, hy):
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0)


def shape_picture(sdf, width, height, alpha=False, stroke=STROKE, fill=FILL, line=1.6):
    def pixel(x, y):
        d = sdf(x + 0.5, y + 0.5)
        edge = clamp(line / 2 + 0.5 - abs(d))
        inside = clamp(0.5 - d)
        if alpha:
            colour = blend(fill, stroke, edge)
            return colour + (int(round(255 * max(edge, inside))),)
        return blend(blend(BACK, fill, inside), stroke, edge)

    return pixel


def corner_rectangle(kind, width, height, margin, radius):
    cx, cy = width / 2, height / 2
    hx, hy = width / 2 - margin, height / 2 - margin

    def sdf(px, py):
        if kind == "rounded":
            return sd_box(px, py, cx, cy, hx - radius, hy - radius) - radius
        d = sd_box(px, py, cx, cy, hx, hy)
        if kind == "inverted":
            for sx in (-1, 1):
                for sy in (-1, 1):
                    d = max(d, radius - math.hypot(px - (cx + sx * hx), py - (cy + sy * hy)))
        return d

    return sdf


def ellipse(width, height, margin):
    cx, cy = width / 2, height / 2
    a, b = width / 2 - margin, height / 2 - margin

    def sdf(px, py):
        # Scaled distance: close enough to the true one for a thin outline.
        k = math.hypot((px - cx) / a, (py - cy) / b)
        grad = math.hypot((px - cx) / (a * a), (py - cy) / (b * b))
        return (k - 1.0) * k / grad if grad > 0 else -min(a, b)

    return sdf


def sd_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def circle_with_size(size, margin, diameter):
    """A circle outline with its diameter, or its radius from the centre, drawn across it."""
    c = size / 2
    r = size / 2 - margin

    def sdf(px, py):
        ring = math.hypot(px - c, py - c) - r
        if diameter:
            line = sd_segment(px, py, c - r * 0.7071, c + r * 0.7071, c + r * 0.7071, c - r * 0.7071)
        else:
            line = sd_segment(px, py, c, c, c + r * 0.7071, c - r * 0.7071)
        # The line is drawn as a thin stroke over the filled circle.
        return ring if abs(ring) < line else (line if ring < 0 else ring)

    return sdf


def join_icon(size):
    """Two open strokes whose ends meet in a small gap, the gap marked by a dot."""
    def sdf(px, py):
        a = sd_segment(px, py, 4, size - 6, size / 2 - 2, 8)
        b = sd_segment(px, py, size / 2 + 2, 8, size - 4, size - 6)
        dot = math.hypot(px - size / 2, py - 7) - 2.0
        return min(a, b, max(dot, 0.0))

    return sdf


def z_zero_picture(on_table):
    """A block of material on the machine table, side view, with Z zero marked in red."""
    width, height = 100, 60
    top, bottom, left, right = 18, 44, 12, 88
    wood_top, wood_bottom = (226, 196, 150), (196, 160, 110)
    table = (120, 120, 120)
    red = (200, 30, 30)
    zero_y = bottom if on_table else top

    def pixel(x, y):
        if y >= bottom + 1 and y <= bottom + 4:
            return table
        if left <= x <= right and top <= y <= bottom:
            if x in (left, right) or y in (top, bottom):
                colour = (120, 90, 50)
            else:
                colour = blend(wood_top, wood_bottom, (y - top) / (bottom - top))
        else:
            colour = BACK
        # A dashed red line across at Z zero and an arrow head pointing at it from the left.
        if abs(y - zero_y) <= 0 and (x // 4) % 2 == 0 and 4 <= x <= 96:
            return red
        if 2 <= x <= 8 and abs(y - zero_y) <= (x - 2) / 2 and x < 9 and (8 - x) >= 0:
            return red
        return colour

    return width, height, pixel


def main():
    pictures = {
        436: (48, 36, corner_rectangle("square", 48, 36, 4, 9)),
        437: (48, 36, corner_rectangle("rounded", 48, 36, 4, 9)),
        435: (48, 36, corner_rectangle("inverted", 48, 36, 4, 9)),
        172: (48, 48, circle_with_size(48, 4, True)),
        173: (48, 48, circle_with_size(48, 4, False)),
    }
    for pid, (w, h, sdf) in pictures.items():
        write_png(os.path.join(OUT, "%d.png" % pid), w, h, shape_picture(sdf, w, h))
    # Toolbox icons of the rectangle and the ellipse form (the bundle's pictures 247 and 246 are
    # the forms' pictures 234 and 32829).
    write_png(os.path.join(OUT, "247.png"), 32, 32,
              shape_picture(corner_rectangle("square", 32, 32, 5, 0), 32, 32, alpha=True), alpha=True)
    write_png(os.path.join(OUT, "246.png"), 32, 32,
              shape_picture(ellipse(32, 32, 4), 32, 32, alpha=True), alpha=True)
    # Toolbox icons of the circle and the join form (pictures 236 and 249).
    write_png(os.path.join(OUT, "166.png"), 32, 32,
              shape_picture(circle_with_size(32, 4, False), 32, 32, alpha=True), alpha=True)
    write_png(os.path.join(OUT, "250.png"), 32, 32, shape_picture(join_icon(32), 32, 32, alpha=True), alpha=True)
    for pid, on_table in ((208, False), (209, True)):
        w, h, pixel = z_zero_picture(on_table)
        write_png(os.path.join(OUT, "%d.png" % pid), w, h, pixel)


if __name__ == "__main__":
    main()
