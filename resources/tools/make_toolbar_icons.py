#!/usr/bin/env python3
"""Draws the toolbar icon strips of the language bundle and writes the toolbar files.

Each toolbar is a list of command ids (0 a separator) in Language/ENU/toolbars/<id>.txt and a
strip of square 20 x 20 icons with alpha, one per command in the same order, in
Language/ENU/bitmaps/<bitmap>.png. Run it from anywhere; only the standard library is used.
"""
import math
import os

from make_pictures import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
ENU = os.path.join(HERE, "..", "Language", "ENU")
S = 20  # icon side

INK = (40, 60, 110)
PAPER = (250, 250, 245)
BLUE = (60, 120, 210)
GREEN = (50, 150, 70)
RED = (200, 60, 50)
ORANGE = (230, 140, 30)
YELLOW = (240, 200, 60)
GREY = (120, 120, 130)
WOOD = (205, 160, 100)


# Shapes: functions (x, y) -> bool in icon coordinates (0..20).
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, w=1.2):
    return lambda x, y: rect(x0, y0, x1, y1)(x, y) and not rect(x0 + w, y0 + w, x1 - w, y1 - w)(x, y)


def disk(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w=1.3, a0=0, a1=360):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return inside


def ellipse_ring(cx, cy, rx, ry, w=1.3):
    def inside(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1) * min(rx, ry) <= w / 2
    return inside


def line(x0, y0, x1, y1, w=1.4):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
    return inside


def poly(*pts):
    def inside(x, y):
        c = False
        n = len(pts)
        for i in range(n):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                c = not c
        return c
    return inside


def polyline(*pts, w=1.4):
    parts = [line(*pts[i], *pts[i + 1], w=w) for i in range(len(pts) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def page(x0=4, y0=2, x1=15, y1=18):
    return [(poly((x0, y0), (x1 - 4, y0), (x1, y0 + 4), (x1, y1), (x0, y1)), PAPER),
            (polyline((x0, y0), (x1 - 4, y0), (x1, y0 + 4), (x1, y1), (x0, y1), (x0, y0), w=1.1), INK),
            (polyline((x1 - 4, y0), (x1 - 4, y0 + 4), (x1, y0 + 4), w=1.0), INK)]


def arrow(x0, y0, x1, y1, colour, w=1.8):
    a = math.atan2(y1 - y0, x1 - x0)
    h = 4.0
    p1 = (x1 - h * math.cos(a - 0.6), y1 - h * math.sin(a - 0.6))
    p2 = (x1 - h * math.cos(a + 0.6), y1 - h * math.sin(a + 0.6))
    return [(line(x0, y0, x1, y1, w), colour), (poly((x1, y1), p1, p2), colour)]


def curved_arrow(left):
    s = -1 if left else 1
    cx = 10
    body = ring(cx, 11, 6, 2.0, 20, 160)
    tip_x = cx + s * 6  # the head where the arrow points: left for undo
    head = poly((tip_x - 3, 10), (tip_x + 3, 10), (tip_x, 15))
    return [(body, BLUE), (head, BLUE)]


def magnifier(extra=None):
    out = [(disk(8, 8, 5.5), (220, 235, 250)), (ring(8, 8, 5.5, 1.6), INK), (line(12, 12, 17.5, 17.5, 2.6), INK)]
    if extra:
        out += extra
    return out


def text_a(colour=INK):
    return [(polyline((4, 17), (10, 3), (16, 17), w=2.0), colour), (line(6.5, 12, 13.5, 12, 1.6), colour)]


def toolpath(colour=RED):
    return [(polyline((3, 15), (3, 5), (17, 5), (17, 15), (6, 15), (6, 8), (14, 8), (14, 12), w=1.5), colour)]


def sheet(colour=WOOD):
    return [(poly((2, 13), (12, 16), (18, 10), (8, 7)), colour), (polyline((2, 13), (12, 16), (18, 10), (8, 7), (2, 13), w=1.0), INK)]


def bit():
    return [(rect(8, 2, 12, 9), GREY), (poly((8, 9), (12, 9), (11, 17), (10, 18), (9, 17)), (170, 170, 180)),
            (polyline((8, 11), (12, 13), w=0.8), INK), (polyline((8, 14), (11.5, 15.5), w=0.8), INK)]


def printer():
    return [(rect(5, 2, 15, 8), PAPER), (frame(5, 2, 15, 8, 1.0), INK), (rect(2, 8, 18, 15), GREY),
            (frame(2, 8, 18, 15, 1.0), INK), (rect(5, 13, 15, 19), PAPER), (frame(5, 13, 15, 19, 1.0), INK),
            (disk(15.5, 10.5, 1.0), GREEN)]


def component(x0=3, y0=4, x1=17, y1=16, colour=(170, 200, 240)):
    """A relief: a raised dome over its base plate."""
    cx = (x0 + x1) / 2
    return [(rect(x0, y1 - 3, x1, y1), WOOD), (frame(x0, y1 - 3, x1, y1, 1.0), INK),
            (lambda x, y: y <= y1 - 3 and ((x - cx) / ((x1 - x0) / 2 - 1)) ** 2 + ((y - (y1 - 3)) / (y1 - 3 - y0)) ** 2 <= 1, colour),
            (lambda x, y: y <= y1 - 3 and ellipse_ring(cx, y1 - 3, (x1 - x0) / 2 - 1, y1 - 3 - y0, 1.1)(x, y), BLUE)]


ICONS = {
    # toolbar 128: file and edit
    57600: page(),
    57601: [(poly((2, 6), (7, 6), (8, 8), (17, 8), (17, 17), (2, 17)), YELLOW),
            (polyline((2, 6), (7, 6), (8, 8), (17, 8), (17, 17), (2, 17), (2, 6), w=1.1), INK),
            (poly((4, 11), (19, 11), (16, 17), (2, 17)), (250, 220, 110))],
    57603: [(rect(3, 3, 17, 17), BLUE), (rect(6, 3, 14, 8), PAPER), (rect(5, 11, 15, 17), (230, 230, 230)),
            (frame(3, 3, 17, 17, 1.0), INK)],
    32849: page() + arrow(1, 10, 10, 10, GREEN),
    32937: sheet() + [(line(2, 18.5, 12, 18.5, 1.0), RED)],
    57635: [(ring(6, 15, 2.5, 1.4), INK), (ring(14, 15, 2.5, 1.4), INK), (line(7, 13, 14, 2, 1.5), GREY),
            (line(13, 13, 6, 2, 1.5), GREY)],
    57634: page(2, 2, 12, 14) + page(8, 6, 18, 18),
    57637: [(rect(4, 3, 16, 18), WOOD), (rect(7, 2, 13, 5), GREY)] + page(8, 7, 18, 19),
    57643: curved_arrow(True),
    57644: curved_arrow(False),
    # toolbar 140: view
    32795: [(poly((10, 1), (13, 5), (7, 5)), INK), (poly((10, 19), (13, 15), (7, 15)), INK),
            (poly((1, 10), (5, 7), (5, 13)), INK), (poly((19, 10), (15, 7), (15, 13)), INK),
            (line(10, 4, 10, 16, 1.4), INK), (line(4, 10, 16, 10, 1.4), INK)],
    32798: magnifier([(line(5.5, 8, 10.5, 8, 1.4), INK), (line(8, 5.5, 8, 10.5, 1.4), INK)]),
    32800: magnifier([(frame(5, 5, 11, 11, 1.0), RED)]),
    32958: magnifier([(rect(6, 6, 10, 10), ORANGE)]),
    # the machine bed
    33048: magnifier([(rect(4.5, 6, 11.5, 10), WOOD), (frame(4.5, 6, 11.5, 10, 0.8), INK)]),
    # toolbar 202: toolpath pane and toolpath operations
    32915: toolpath() + arrow(10, 18, 19, 18, BLUE, 1.4),
    32904: sheet() + [(disk(5, 13, 1.8), RED)],
    32896: [(frame(4, 4, 16, 16, 1.3), INK), (ring(10, 10, 8.2, 1.4, 0, 360), RED)],
    33029: [(rect(4, 4, 16, 16), (240, 200, 190))] + [(line(4, y, 16, y, 1.0), RED) for y in (6, 9, 12, 15)]
           + [(frame(4, 4, 16, 16, 1.1), INK)],
    33067: [(disk(x, y, 2.2), RED) for x, y in ((5, 5), (15, 5), (5, 15), (15, 15), (10, 10))],
    33137: text_a(RED),
    32900: toolpath() + [(line(9, 17, 17, 9, 2.2), ORANGE), (poly((7, 19), (8, 16), (10, 18)), INK)],
    33064: page() + toolpath(RED)[:1],
    32898: toolpath() + [(line(5, 5, 15, 15, 2.2), (200, 0, 0)), (line(15, 5, 5, 15, 2.2), (200, 0, 0))],
    33031: bit(),
    32902: [(rect(3, 3, 17, 17), BLUE), (rect(6, 3, 14, 8), PAPER), (frame(3, 3, 17, 17, 1.0), INK)] + toolpath(RED)[:0]
           + [(polyline((6, 15), (8, 11), (11, 15), (14, 11), w=1.4), RED)],
    32913: sheet((150, 190, 230)) + [(poly((7, 2), (14, 2), (10.5, 7)), ORANGE)],
    # toolbar 156: drawing
    32787: [(ring(10, 10, 7, 1.6), INK)],
    32829: [(ellipse_ring(10, 10, 8, 5, 1.6), INK)],
    32827: [(frame(3, 5, 17, 15, 1.6), INK)],
    32848: [(polyline((2, 16), (6, 5), (11, 13), (17, 3), w=1.6), INK)] + [(rect(x - 1.2, y - 1.2, x + 1.2, y + 1.2), BLUE) for x, y in ((2, 16), (6, 5), (11, 13), (17, 3))],
    32831: text_a(),
    33055: text_a() + [(frame(1, 1, 19, 19, 1.0), BLUE)],
    # a picture with its traced outline
    33440: [(rect(2, 3, 18, 17), (225, 235, 245)), (frame(2, 3, 18, 17, 1.0), GREY), (disk(9, 10, 4.5), INK),
            (ring(9, 10, 4.5, 1.2), RED), (poly((11, 15), (17, 15), (14, 9)), INK),
            (polyline((11, 15), (17, 15), (14, 9), (11, 15), w=1.1), RED)],
    33078: [(frame(1, 1, 19, 19, 1.0), GREY), (rect(4, 4, 11, 11), BLUE), (disk(12.5, 12.5, 4.5), INK)],
    33370: [(rect(2, 2, 9, 9), BLUE), (disk(14, 14, 4.5), INK), (line(3, 17, 17, 3, 1.0), GREY)],
    33127: [(rect(2, 7, 18, 13), YELLOW), (frame(2, 7, 18, 13, 1.0), INK)] + [(line(x, 7, x, 10, 0.9), INK) for x in (5, 8, 11, 14)],
    32994: [(polyline((2, 14), (9, 6), w=1.6), INK), (polyline((11, 6), (18, 14), w=1.6), INK), (disk(10, 6, 2.0), RED)],
    # toolbar 226: tools and transforms
    33058: text_a() + [(line(16, 3, 16, 17, 1.2), BLUE)],
    32923: [(poly((4, 2), (4, 16), (8, 12), (11, 18), (13, 17), (10, 11), (15, 11)), PAPER),
            (polyline((4, 2), (4, 16), (8, 12), (11, 18), (13, 17), (10, 11), (15, 11), (4, 2), w=1.0), INK)],
    32924: [(polyline((2, 16), (10, 4), (18, 16), w=1.2), INK)] + [(rect(x - 1.8, y - 1.8, x + 1.8, y + 1.8), BLUE) for x, y in ((2, 16), (10, 4), (18, 16))],
    33142: [(poly((4, 2), (4, 16), (8, 12), (11, 18), (13, 17), (10, 11), (15, 11)), INK)],
    32925: arrow(10, 10, 10, 1.5, INK, 1.4) + arrow(10, 10, 10, 18.5, INK, 1.4) + arrow(10, 10, 1.5, 10, INK, 1.4) + arrow(10, 10, 18.5, 10, INK, 1.4),
    32926: [(frame(2, 8, 12, 18, 1.2), GREY), (frame(2, 2, 18, 18, 1.2), INK)] + arrow(6, 14, 15, 5, BLUE, 1.4),
    32927: [(ring(10, 10, 6.5, 1.8, 30, 330), BLUE), (poly((14, 2), (18, 7), (12, 8)), BLUE)],
    32928: [(poly((2, 4), (8, 10), (2, 16)), BLUE), (poly((18, 4), (12, 10), (18, 16)), (170, 200, 240)), (line(10, 1, 10, 19, 1.0), INK)],
    33265: [(poly((3, 17), (3, 6), (6, 4), (10, 3), (14, 4), (17, 6), (17, 17)), (170, 200, 240)),
            (polyline((3, 17), (3, 6), (6, 4), (10, 3), (14, 4), (17, 6), (17, 17), (3, 17), w=1.2), BLUE),
            (line(10, 3.5, 10, 17, 0.9), INK), (polyline((3, 11), (10, 9.5), (17, 11), w=0.9), INK)],
    # toolbar 350: join open vectors
    33091: [(polyline((2, 15), (7, 6), w=1.5), INK), (polyline((13, 6), (18, 15), w=1.5), INK), (line(7, 6, 13, 6, 1.3), RED)],
    33092: [(polyline((2, 15), (6, 8), w=1.5), INK), (polyline((14, 8), (18, 15), w=1.5), INK),
            (ring(10, 10, 4.5, 1.3, 20, 160), RED)],
    33093: [(polyline((2, 15), (10, 5), (18, 15), w=1.5), INK), (disk(10, 5, 2.0), RED)],
    # toolbar 177: weld
    32861: [(disk(7, 10, 5), (170, 200, 240)), (disk(13, 10, 5), (170, 200, 240)), (ring(7, 10, 5, 1.1, 50, 310), INK),
            (ring(13, 10, 5, 1.1, 230, 490), INK)],
    # toolbar 261: centring on the material and alignment to the last selected object
    32948: [(frame(2, 2, 18, 18, 1.0), WOOD), (rect(7, 7, 13, 13), BLUE), (line(10, 2, 10, 5, 0.9), RED),
            (line(10, 15, 10, 18, 0.9), RED), (line(2, 10, 5, 10, 0.9), RED), (line(15, 10, 18, 10, 0.9), RED)],
    33101: [(frame(2, 2, 18, 18, 1.0), WOOD), (rect(7, 7, 13, 13), BLUE), (line(2, 10, 5, 10, 0.9), RED),
            (line(15, 10, 18, 10, 0.9), RED)],
    33102: [(frame(2, 2, 18, 18, 1.0), WOOD), (rect(7, 7, 13, 13), BLUE), (line(10, 2, 10, 5, 0.9), RED),
            (line(10, 15, 10, 18, 0.9), RED)],
    32949: [(rect(4, 4, 16, 16), (170, 200, 240)), (rect(7, 7, 13, 13), BLUE), (disk(10, 10, 1.4), RED)],
    32950: [(line(3, 2, 3, 18, 1.4), INK), (rect(4, 4, 15, 8), BLUE), (rect(4, 11, 11, 15), BLUE)],
    32945: [(line(17, 2, 17, 18, 1.4), INK), (rect(5, 4, 16, 8), BLUE), (rect(9, 11, 16, 15), BLUE)],
    32946: [(line(2, 3, 18, 3, 1.4), INK), (rect(4, 4, 8, 15), BLUE), (rect(11, 4, 15, 11), BLUE)],
    32947: [(line(2, 17, 18, 17, 1.4), INK), (rect(4, 5, 8, 16), BLUE), (rect(11, 9, 15, 16), BLUE)],
    32953: [(line(10, 2, 10, 18, 1.0), INK), (rect(4, 4, 16, 8), BLUE), (rect(6, 11, 14, 15), BLUE)],
    32954: [(line(2, 10, 18, 10, 1.0), INK), (rect(4, 4, 8, 16), BLUE), (rect(11, 6, 15, 14), BLUE)],
    # toolbar 242: 3D views
    32978: [(frame(3, 3, 17, 17, 1.3), INK), (rect(6, 6, 14, 14), (170, 200, 240))],
    32977: [(poly((10, 2), (18, 6), (18, 14), (10, 18), (2, 14), (2, 6)), (170, 200, 240)),
            (polyline((2, 6), (10, 10), (18, 6), w=1.0), INK), (line(10, 10, 10, 18, 1.0), INK),
            (polyline((10, 2), (18, 6), (18, 14), (10, 18), (2, 14), (2, 6), (10, 2), w=1.0), INK)],
    32974: [(frame(2, 3, 18, 17, 1.1), INK)] + [(polyline((5, 12), (8, 7), (12, 13), (15, 8), w=1.3), BLUE)],
    # toolbar 221: a recent file
    57616: page() + [(ring(12, 13, 4.2, 1.1), GREEN), (disk(12, 13, 3.6), PAPER), (polyline((12, 10.5), (12, 13), (14, 14.5), w=1.0), GREEN)],
    # toolbar 269: a sample file
    33400: page() + sheet()[:1],
    # toolbar 128: printing, the picture import, the job's notes and the options
    57607: printer(),
    57609: printer() + magnifier()[:0] + [(disk(13, 13, 4.0), (220, 235, 250)), (ring(13, 13, 4.0, 1.4), INK),
                                          (line(16, 16, 19.5, 19.5, 2.2), INK)],
    57606: page(3, 2, 14, 18) + [(frame(5.5, 7, 11.5, 15, 0.9), BLUE), (ring(15, 15, 3.2, 1.6), GREY), (disk(15, 15, 1.0), GREY)],
    33125: [(rect(2, 4, 18, 16), (220, 235, 250)), (poly((2, 16), (8, 8), (12, 13), (14, 10), (18, 16)), GREEN),
            (disk(14, 7, 1.8), YELLOW), (frame(2, 4, 18, 16, 1.1), INK)],
    33255: [(rect(4, 3, 17, 18), YELLOW), (frame(4, 3, 17, 18, 1.0), INK)]
           + [(line(6.5, y, 14.5, y, 1.0), INK) for y in (7, 10, 13)] + [(line(7, 1.5, 7, 4.5, 1.2), GREY), (line(14, 1.5, 14, 4.5, 1.2), GREY)],
    33251: [(disk(10, 10, 7.5), GREY), (disk(10, 10, 3.0), PAPER)]
           + [(rect(10 + 7.5 * math.cos(a) - 1.6, 10 + 7.5 * math.sin(a) - 1.6, 10 + 7.5 * math.cos(a) + 1.6,
                    10 + 7.5 * math.sin(a) + 1.6), GREY) for a in [k * math.pi / 4 for k in range(8)]]
           + [(ring(10, 10, 3.0, 1.0), INK)],
    # toolbar 140: the guides taken off the drawing
    33160: [(line(2, 6, 18, 6, 1.0), BLUE), (line(6, 2, 6, 18, 1.0), BLUE), (line(2, 14, 18, 14, 1.0), BLUE),
            (line(9, 9, 18, 18, 2.2), RED), (line(18, 9, 9, 18, 2.2), RED)],
    # toolbar 202: recalculating every toolpath
    33129: toolpath() + [(ring(14, 14, 4.5, 1.8, 40, 320), GREEN), (poly((16.5, 8.5), (19.5, 12.5), (14.5, 12.5)), GREEN)],
    # toolbar 242: the light and the rotary display of the 3D view
    32889: [(disk(10, 12, 5.5), (170, 200, 240)), (ring(10, 12, 5.5, 1.1), INK), (disk(8, 10, 1.6), PAPER)]
           + [(disk(15, 4, 2.4), YELLOW)] + [(line(15, 4, 15 + 4 * math.cos(a), 4 + 4 * math.sin(a), 0.8), ORANGE)
                                           for a in (0.0, 1.0, 2.6, 3.6, 5.0)],
    33256: sheet((150, 190, 230)),
    # X wrapped round a rotary axis along Y: the cylinder stands along Y (Y wrapped: along X).
    33258: [(rect(6, 2, 14, 18), (170, 200, 240)), (ellipse_ring(10, 2.5, 4, 1.5, 1.0), INK),
            (ellipse_ring(10, 17.5, 4, 1.5, 1.0), INK), (line(6, 2.5, 6, 17.5, 1.0), INK), (line(14, 2.5, 14, 17.5, 1.0), INK),
            (line(10, 0.5, 10, 19.5, 0.8), RED)],
    33257: [(rect(2, 6, 18, 14), (170, 200, 240)), (ellipse_ring(2.5, 10, 1.5, 4, 1.0), INK),
            (ellipse_ring(17.5, 10, 1.5, 4, 1.0), INK), (line(2.5, 6, 17.5, 6, 1.0), INK), (line(2.5, 14, 17.5, 14, 1.0), INK),
            (line(0.5, 10, 19.5, 10, 0.8), RED)],
    # toolbar 226: the select commands beside the select tools
    33141: [(rect(2, 11, 14, 15), (200, 200, 210)), (rect(4, 7, 16, 11), (170, 200, 240)), (rect(6, 3, 18, 7), BLUE),
            (frame(6, 3, 18, 7, 0.9), INK)],
    33362: [(poly((2, 3), (18, 3), (11.5, 10), (11.5, 17), (8.5, 18.5), (8.5, 10)), (170, 200, 240)),
            (polyline((2, 3), (18, 3), (11.5, 10), (11.5, 17), (8.5, 18.5), (8.5, 10), (2, 3), w=1.1), INK)],
    # toolbar 390: components
    33355: [(poly((3, 3), (10, 3), (10, 10), (3, 10)), GREY)] + component(7, 7, 19, 18)[:3]
           + [(frame(2.5, 2.5, 10.5, 10.5, 0.9), RED)] + arrow(6, 12, 6, 18, RED, 1.2)[:0],
    33332: component(1, 6, 10, 16) + component(10, 6, 19, 16) + arrow(4, 3, 9, 3, GREEN, 1.2) + arrow(16, 3, 11, 3, GREEN, 1.2),
    33341: component(1, 5, 10, 16) + component(11, 5, 19, 16) + [(line(10.5, 1, 10.5, 19, 1.3), RED)],
    33247: [(rect(2, 11, 18, 17), WOOD), (frame(2, 11, 18, 17, 1.0), INK)]
           + [(poly((6, 11), (8, 5), (10, 11)), (200, 150, 90)), (poly((11, 11), (13, 7), (15, 11)), (200, 150, 90))]
           + [(rect(12, 1, 15, 6), GREY), (poly((12, 6), (15, 6), (13.5, 8.5)), (170, 170, 180))],
    33385: component(2, 7, 15, 18) + [(poly((13, 2), (19, 2), (19, 8), (13, 8)), GREEN), (line(14, 5, 18, 5, 1.0), PAPER),
                                       (line(16, 3, 16, 7, 1.0), PAPER)],
    33188: component(2, 4, 18, 16, (240, 200, 120)) + [(line(1, 18.5, 19, 18.5, 1.2), ORANGE)],
}

# toolbar id -> (bitmap id, command ids with 0 as separators)
TOOLBARS = {
    128: (161, [57600, 57601, 57603, 0, 57607, 57609, 57606, 0, 32849, 33125, 0, 32937, 33255, 33251, 0, 57635, 57634,
                57637, 0, 57643, 57644]),
    140: (159, [32795, 32798, 32800, 32958, 33048, 0, 33160]),
    202: (201, [32915, 0, 32904, 32896, 33029, 33067, 33137, 0, 32900, 33064, 32898, 33129, 33031, 32902, 0, 32913]),
    156: (160, [32787, 32829, 32827, 32848, 0, 32831, 33055, 33440, 0, 33078, 33370, 33127, 32994]),
    226: (225, [33058, 32923, 32924, 33142, 33141, 33362, 0, 32925, 32926, 32927, 32928]),
    390: (391, [33355, 33332, 33341, 33247, 33265, 33385, 0, 33188]),
    350: (349, [33091, 33092, 33093]),
    177: (175, [32861]),
    261: (229, [32948, 33101, 33102, 0, 32949, 32950, 32945, 32946, 32947, 32953, 32954]),
    242: (241, [32978, 32977, 32974, 0, 32889, 33256, 33258, 33257]),
    221: (221, [57616]),
    269: (269, [33400]),
}


def render(shapes):
    """RGBA pixels of one icon, 4 x 4 samples a pixel."""
    px = []
    for y in range(S):
        row = []
        for x in range(S):
            r = g = b = a = 0.0
            for sy in range(4):
                for sx in range(4):
                    fx, fy = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    colour = None
                    for shape, c in shapes:
                        if shape(fx, fy):
                            colour = c
                    if colour:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            if a:
                row.append((int(r / a), int(g / a), int(b / a), int(255 * a / 16)))
            else:
                row.append((0, 0, 0, 0))
        px.append(row)
    return px


def main():
    os.makedirs(os.path.join(ENU, "toolbars"), exist_ok=True)
    cache = {}
    for toolbar, (bitmap, ids) in TOOLBARS.items():
        with open(os.path.join(ENU, "toolbars", "%d.txt" % toolbar), "w") as f:
            f.write("# Command ids of toolbar %d in the order of its icons in bitmap %d; 0 is a separator.\n" % (toolbar, bitmap))
            f.write(" ".join(str(i) for i in ids) + "\n")
        icons = [i for i in ids if i]
        for i in icons:
            if i not in cache:
                cache[i] = render(ICONS[i])
        strip = [cache[i] for i in icons]
        write_png(os.path.join(ENU, "bitmaps", "%d.png" % bitmap), S * len(strip), S,
                  lambda x, y: strip[x // S][y][x % S], alpha=True)


if __name__ == "__main__":
    main()
