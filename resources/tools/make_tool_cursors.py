#!/usr/bin/env python3
"""Draws the cursors of the drawing tools and of the select tool into Language/ENU/cursors/ and
writes cursors/hotspots.txt, one "id=x,y" line per cursor (the snap cursors' too). Each cursor is
32 x 32 pixels; pure green is the transparent colour.

Run it from anywhere after make_snap_cursors.py.
"""
import math
import os

from make_snap_cursors import BLACK, GREEN, HOT, SIZE, CURSORS as SNAP_CURSORS, OUT, circle, cross_hair, line, outline
from make_pictures import write_png


def rect(p, x0, y0, x1, y1):
    line(p, x0, y0, x1, y0)
    line(p, x1, y0, x1, y1)
    line(p, x1, y1, x0, y1)
    line(p, x0, y1, x0, y0)


def ellipse(p, cx, cy, rx, ry, start=0, end=360):
    for a in range(start, end + 1, 4):
        p[(round(cx + rx * math.cos(math.radians(a))), round(cy - ry * math.sin(math.radians(a))))] = BLACK


def polyline(p, points):
    for a, b in zip(points, points[1:]):
        line(p, *a, *b)


def wave(p, points):
    # A smooth curve through the points (Catmull-Rom), for the smooth polyline cursors.
    pts = [points[0]] + points + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(21):
            t = s / 20
            x = 0.5 * (2 * p1[0] + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t * t
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t ** 3)
            y = 0.5 * (2 * p1[1] + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t * t
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t ** 3)
            p[(round(x), round(y))] = BLACK


def fill_arrow(p, tip, length=14):
    # The desktop's pointer shape: a filled wedge from the tip down and to the right.
    tx, ty = tip
    for y in range(length):
        for x in range(y // 2 + 1 + (y < length - 3)):
            p[(tx + x, ty + y)] = BLACK
    line(p, tx + 4, ty + 10, tx + 7, ty + 16)
    line(p, tx + 5, ty + 10, tx + 8, ty + 16)


def arrow_head(p, x, y, dx, dy):
    # A small head at (x, y) pointing along (dx, dy), one of the four axes.
    for i in range(4):
        for j in range(-i, i + 1):
            if dx:
                p[(x - dx * i, y + j)] = BLACK
            else:
                p[(x + j, y - dy * i)] = BLACK


def four_arrows(p, cx, cy, r):
    line(p, cx - r, cy, cx + r, cy)
    line(p, cx, cy - r, cx, cy + r)
    arrow_head(p, cx + r, cy, 1, 0)
    arrow_head(p, cx - r, cy, -1, 0)
    arrow_head(p, cx, cy + r, 0, 1)
    arrow_head(p, cx, cy - r, 0, -1)


def kern(p, inward, vertical=False, blank=False):
    # The text tools' arrow with a pair of arrows meeting at (inward) or leaving (outward) a bar:
    # kerning across, line spacing up and down; a blank word shows as an open bracket.
    fill_arrow(p, (1, 1))
    cx, cy = 23, 23
    if vertical:
        line(p, cx - 6, cy, cx + 6, cy)
        line(p, cx, cy - 8, cx, cy - 3)
        line(p, cx, cy + 3, cx, cy + 8)
        d = 1 if inward else -1
        arrow_head(p, cx, cy - 3 if inward else cy - 8, 0, d)
        arrow_head(p, cx, cy + 3 if inward else cy + 8, 0, -d)
    else:
        if blank:
            polyline(p, [(cx - 2, cy - 6), (cx, cy - 6), (cx, cy + 6), (cx - 2, cy + 6)])
        else:
            line(p, cx, cy - 6, cx, cy + 6)
        line(p, cx - 8, cy, cx - 3, cy)
        line(p, cx + 3, cy, cx + 8, cy)
        d = 1 if inward else -1
        arrow_head(p, cx - 3 if inward else cx - 8, cy, d, 0)
        arrow_head(p, cx + 3 if inward else cx + 8, cy, -d, 0)


def text_arrow(p):
    # The text tools' pointer: the arrow with a small T.
    fill_arrow(p, (1, 1))
    line(p, 18, 18, 28, 18)
    line(p, 23, 18, 23, 29)
    line(p, 21, 29, 25, 29)


def bend(p, up):
    # A row of letters' baseline bent over the top (up) or into the inside of a circle.
    fill_arrow(p, (1, 1))
    if up:
        ellipse(p, 23, 28, 8, 8, 20, 160)
        arrow_head(p, 23, 17, 0, -1)
    else:
        ellipse(p, 23, 16, 8, 8, 200, 340)
        arrow_head(p, 23, 27, 0, 1)


def node_square(p, cx, cy, filled):
    # A node handle as the node-editing tool draws it.
    if filled:
        for x in range(cx - 3, cx + 4):
            for y in range(cy - 3, cy + 4):
                p[(x, y)] = BLACK
    else:
        rect(p, cx - 3, cy - 3, cx + 3, cy + 3)


def node_arrow(p, filled, curve):
    # The node-editing tool's pointer: the arrow with a node, and the curve through it when the
    # cursor is over the selected vector.
    fill_arrow(p, (1, 1))
    if curve:
        wave(p, [(14, 29), (18, 22), (24, 24), (30, 17)])
    node_square(p, 23, 23, filled)


def tab_mark(p, filled):
    # A holding tab: a raised step on a cut line.
    polyline(p, [(16, 29), (20, 29), (20, 25), (26, 25), (26, 29), (30, 29)])
    if filled:
        for x in range(21, 26):
            for y in range(26, 29):
                p[(x, y)] = BLACK


def ruler(p):
    # A short ruler with its ticks.
    rect(p, 18, 25, 30, 29)
    for x in range(20, 30, 3):
        line(p, x, 25, x, 27)


def crossed(sign):
    def draw(p):
        cross_hair(p)
        sign(p)
    return draw, (HOT, HOT)


TOOLS = {
    # Select tool: the rotate handle's and the transform (handles shown) cursors.
    316: (lambda p: (ellipse(p, 15, 15, 9, 9, 30, 330), arrow_head(p, 23, 19, 0, 1), arrow_head(p, 23, 11, 0, -1),
                     p.__setitem__((15, 15), BLACK)), (15, 15)),
    457: (lambda p: (fill_arrow(p, (1, 1)), four_arrows(p, 23, 23, 6)), (1, 1)),
    # Node editing: the tool's pointer, over a handle (and dragging one), over the selected vector.
    306: (lambda p: node_arrow(p, False, False), (1, 1)),
    313: (lambda p: node_arrow(p, True, False), (1, 1)),
    314: (lambda p: node_arrow(p, False, True), (1, 1)),
    # Drawing tools: a cross-hair and the shape they draw.
    319: crossed(lambda p: rect(p, 19, 21, 30, 28)),
    320: crossed(lambda p: ellipse(p, 24, 24, 6, 4)),
    321: crossed(lambda p: circle(p, 24, 24, 5)),
    2078: crossed(lambda p: ellipse(p, 24, 28, 6, 7, 0, 180)),
    257: crossed(lambda p: polyline(p, [(19, 30), (22, 20), (26, 28), (30, 19)])),
    327: crossed(lambda p: polyline(p, [(19, 30), (24, 19), (30, 30), (19, 30)])),
    256: crossed(lambda p: wave(p, [(19, 28), (22, 20), (26, 28), (30, 20)])),
    328: crossed(lambda p: (ellipse(p, 24, 25, 6, 5), p.__setitem__((30, 25), BLACK))),
    # Tab tool: the arrow with a holding tab on a line (elsewhere), with the tab filled (over a
    # tab) and with the four arrows of a move (over a selected vector).
    322: (lambda p: (fill_arrow(p, (1, 1)), tab_mark(p, False)), (1, 1)),
    323: (lambda p: (fill_arrow(p, (1, 1)), tab_mark(p, True)), (1, 1)),
    324: (lambda p: (fill_arrow(p, (1, 1)), tab_mark(p, False), four_arrows(p, 23, 13, 6)), (1, 1)),
    # Measure tool: a cross-hair with a ruler (free point), and with a node square (a point that
    # snaps).
    347: crossed(ruler),
    348: crossed(lambda p: (ruler(p), node_square(p, 26, 20, True))),
    # Zoom (a magnifier, hot spot in the lens) and pan (four arrows).
    325: (lambda p: (circle(p, 11, 11, 8), line(p, 17, 17, 27, 27), line(p, 18, 17, 28, 27), line(p, 17, 18, 27, 28),
                     line(p, 8, 11, 14, 11), line(p, 11, 8, 11, 14)), (11, 11)),
    326: (lambda p: four_arrows(p, 15, 15, 12), (15, 15)),
    # Text entry and kerning tools: their pointer, the kerning, word and line spacing cursors
    # (tighten, then widen with Shift), and the arc handles' cursors (bend over the top, bend
    # inside, change the radius).
    346: (text_arrow, (1, 1)),
    307: (lambda p: kern(p, True), (1, 1)),
    308: (lambda p: kern(p, False), (1, 1)),
    309: (lambda p: kern(p, True, vertical=True), (1, 1)),
    310: (lambda p: kern(p, False, vertical=True), (1, 1)),
    311: (lambda p: kern(p, True, blank=True), (1, 1)),
    312: (lambda p: kern(p, False, blank=True), (1, 1)),
    305: (lambda p: bend(p, True), (1, 1)),
    304: (lambda p: bend(p, False), (1, 1)),
    315: (lambda p: (fill_arrow(p, (1, 1)), circle(p, 23, 23, 2), line(p, 23, 23, 30, 16), arrow_head(p, 30, 16, 1, 0)),
          (1, 1)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    spots = {cid: (HOT, HOT) for cid in SNAP_CURSORS}
    for cid, (draw, hot) in sorted(TOOLS.items()):
        pixels = {}
        draw(pixels)
        pixels = {q: c for q, c in pixels.items() if 0 <= q[0] < SIZE and 0 <= q[1] < SIZE}
        outline(pixels)
        write_png(os.path.join(OUT, "%d.png" % cid), SIZE, SIZE, lambda x, y: pixels.get((x, y), GREEN))
        spots[cid] = hot
    with open(os.path.join(OUT, "hotspots.txt"), "w") as f:
        f.write("# The hot spot of each cursor picture here: id=x,y in pixels from the top left.\n")
        for cid, (x, y) in sorted(spots.items()):
            f.write("%d=%d,%d\n" % (cid, x, y))


if __name__ == "__main__":
    main()
