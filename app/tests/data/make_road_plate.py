#!/usr/bin/python3
# Writes the plate of the quick-engrave road: on a 300 x 200 board, a rectangle 100 x 50 from
# (100, 75) to (200, 125) (a closed LWPOLYLINE on the layer "Rectangle") and two holes of
# diameter 6 (CIRCLE on the layer "Holes") at (40, 40) and (260, 160).
#   make_road_plate.py OUT.dxf
import sys

import ezdxf


def main():
    doc = ezdxf.new("R2010")
    doc.units = ezdxf.units.MM
    for name, colour in (("Rectangle", 7), ("Holes", 5)):
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    msp.add_lwpolyline([(100, 75), (200, 75), (200, 125), (100, 125)], close=True,
                       dxfattribs={"layer": "Rectangle"})
    for x, y in ((40, 40), (260, 160)):
        msp.add_circle((x, y), 3, dxfattribs={"layer": "Holes"})
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
