#!/usr/bin/python3
# Writes the door sign of the first-job test: on a 600 x 400 board, an outer rectangle 500 x 300
# with corner radius 20 (a closed LWPOLYLINE with bulges), a letter "D" whose outline is a
# polyline with a bulge and whose hole is a closed SPLINE, four holes of diameter 6 (CIRCLE) and a
# small flag block inserted twice, once turned and once mirrored.
#   make_road_sign.py OUT.dxf [TILES]
# TILES > 1 places that many signs side by side, 600 apart (the benchmark's larger drawing).
import math
import sys

import ezdxf

BULGE_QUARTER = math.tan(math.radians(90) / 4)  # a 90 degree arc


def add_sign(msp, dx, dy=0):
    def at(x, y):
        return (x + dx, y + dy)

    # The outline, counter-clockwise; a vertex's bulge shapes the span that leaves it.
    outline = [(70, 50, 0), (530, 50, BULGE_QUARTER), (550, 70, 0), (550, 330, BULGE_QUARTER),
               (530, 350, 0), (70, 350, BULGE_QUARTER), (50, 330, 0), (50, 70, BULGE_QUARTER)]
    msp.add_lwpolyline([(*at(x, y), 0, 0, b) for x, y, b in outline], format="xyseb", close=True,
                       dxfattribs={"layer": "Outline"})

    # The letter: a stem and a half-circle bowl of radius 100 about (200, 200).
    letter = [(120, 100, 0), (200, 100, 1.0), (200, 300, 0), (120, 300, 0)]
    msp.add_lwpolyline([(*at(x, y), 0, 0, b) for x, y, b in letter], format="xyseb", close=True,
                       dxfattribs={"layer": "Letter"})
    # Its hole, a closed cubic spline on eight control points.
    hole = [(160, 150), (200, 145), (240, 165), (255, 200), (240, 235), (200, 255), (160, 250), (155, 200)]
    _closed_spline(msp, [at(x, y) for x, y in hole])

    for x, y in ((80, 80), (520, 80), (520, 320), (80, 320)):
        msp.add_circle(at(x, y), 3, dxfattribs={"layer": "Holes"})

    msp.add_blockref("FLAG", at(400, 230), dxfattribs={"layer": "Decoration", "rotation": 30})
    msp.add_blockref("FLAG", at(470, 130),
                     dxfattribs={"layer": "Decoration", "rotation": 15, "xscale": -1})


def _closed_spline(msp, points):
    # A periodic cubic B-spline with the points as its control polygon, wrapped by repeating the
    # first three points and a uniform knot vector.
    degree = 3
    control = list(points) + list(points[:degree])
    knots = list(range(len(control) + degree + 1))
    spline = msp.add_spline(dxfattribs={"layer": "Letter"})
    spline.dxf.degree = degree
    spline.control_points = [(x, y, 0) for x, y in control]
    spline.knots = [float(k) for k in knots]
    spline.closed = True
    return spline


def main():
    out = sys.argv[1]
    tiles = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    doc = ezdxf.new("R2010")
    doc.units = ezdxf.units.MM
    for name, colour in (("Outline", 7), ("Letter", 1), ("Holes", 5), ("Decoration", 3)):
        doc.layers.add(name, color=colour)
    flag = doc.blocks.new("FLAG")
    flag.add_lwpolyline([(0, 0, 0, 0, 0), (30, 0, 0, 0, 0), (40, 10, 0, 0, -0.5), (30, 20, 0, 0, 0),
                         (0, 20, 0, 0, 0)], format="xyseb", close=True)
    flag.add_line((0, 0), (0, -25))
    msp = doc.modelspace()
    for j in range(rows):
        for i in range(tiles):
            add_sign(msp, 600 * i, 400 * j)
    doc.saveas(out)


if __name__ == "__main__":
    main()
