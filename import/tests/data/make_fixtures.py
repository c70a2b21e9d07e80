#!/usr/bin/python3
# Writes the DXF drawings of the import tests into the folder given as the only argument.
import os
import sys

import ezdxf
from ezdxf import units

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def new(version="R2010", unit=units.MM):
    doc = ezdxf.new(version)
    if version != "R12":
        doc.units = unit
    return doc, doc.modelspace()


doc, msp = new()
doc.layers.add("WHITE", color=7)
doc.layers.add("RED", color=1)
near = doc.layers.add("NEARWHITE")
near.rgb = (255, 255, 254)
msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "nearwhite"})
doc.saveas(os.path.join(out, "layers.dxf"))

doc, msp = new()
msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5)
msp.add_spline(fit_points=[(0, 0), (10, 10), (20, 0), (30, 10)])
doc.saveas(os.path.join(out, "curves.dxf"))

# Old-style polylines: a closed square of side 10 with one bulge out and one in, once in the
# drawing plane and once with its normal along -z; an open one with elevation; a flat 3D one.
square = [(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, -0.25), (0, 10, 0, 0, 0)]
for name, attribs in (("r12_square.dxf", {}), ("r12_square_below.dxf", {"extrusion": (0, 0, -1)})):
    doc, msp = new("R12")
    msp.add_polyline2d(square, format="xyseb", close=True, dxfattribs=attribs)
    doc.saveas(os.path.join(out, name))

doc, msp = new("R12")
msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"elevation": (0, 0, 3)})
msp.add_polyline3d([(20, 0, 0), (30, 0, 0), (30, 10, 0)], close=True)
doc.saveas(os.path.join(out, "r12_mixed.dxf"))

doc, msp = new()
msp.add_polyline3d([(0, 0, 0), (10, 0, 0), (10, 10, 0)], close=True)
doc.saveas(os.path.join(out, "flat3d.dxf"))

# Splines through fit points only, with and without end tangents.
fit = [(0, 0), (10, 10), (20, 0), (30, 10)]
doc, msp = new()
spline = msp.add_spline(fit_points=fit)
spline.dxf.start_tangent = (1, 1, 0)
spline.dxf.end_tangent = (1, 1, 0)
doc.saveas(os.path.join(out, "fit_tangents.dxf"))
doc, msp = new()
msp.add_spline(fit_points=fit)
doc.saveas(os.path.join(out, "fit_natural.dxf"))

# Splines through fit points alone, as CAD programs draw them: beside the drawing, ezdxf's own
# curve of each spline (its end tangents estimated from the points), one line of "x y z" a point,
# splines parted by an empty line.
doc, msp = new()
for points in (fit, [(0, 0), (40, 5), (60, 40), (55, 80), (90, 100), (140, 90)],
               [(0, 0, 0), (30, 10, 5), (50, 0, 10)], [(0, 0), (10, 2), (20, -3), (25, 20), (30, 40)]):
    msp.add_spline(fit_points=points)
doc.saveas(os.path.join(out, "fit_cad.dxf"))
with open(os.path.join(out, "fit_cad.points"), "w") as points_out:
    for spline in msp.query("SPLINE"):
        for v in spline.construction_tool().approximate(2000):
            points_out.write("%.12f %.12f %.12f\n" % (v.x, v.y, v.z))
        points_out.write("\n")

# One solid hatch and nothing else.
doc, msp = new()
hatch = msp.add_hatch(color=2)
hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
doc.saveas(os.path.join(out, "hatch_only.dxf"))

# The same plate, 4 by 2 inches with a hole of 0.5 inch radius, in inches and in millimetres.
for name, unit, scale in (("plate_in.dxf", units.IN, 1.0), ("plate_mm.dxf", units.MM, 25.4)):
    doc, msp = new(unit=unit)
    msp.add_lwpolyline([(0, 0), (4 * scale, 0), (4 * scale, 2 * scale), (0, 2 * scale)], close=True)
    msp.add_circle((1 * scale, 1 * scale), 0.5 * scale)
    doc.saveas(os.path.join(out, name))

# Text: "Zentu" in DejaVu Sans, height 10 at (20, 30), upright and turned by 30 degrees; a
# two-line MTEXT with inline formatting; a linear dimension with its picture block.
for name, rotation in (("text_zentu.dxf", 0), ("text_zentu_30.dxf", 30)):
    doc, msp = new()
    doc.styles.add("DEJAVU", font="DejaVuSans.ttf")
    msp.add_text("Zentu", height=10, dxfattribs={"style": "DEJAVU", "insert": (20, 30), "rotation": rotation})
    doc.saveas(os.path.join(out, name))

doc, msp = new()
doc.styles.add("DEJAVU", font="DejaVuSans.ttf")
msp.add_mtext("{\\fDejaVu Sans|b0|i0;Zen}\\Ptu", dxfattribs={"style": "DEJAVU", "char_height": 10,
                                                                "insert": (0, 0), "attachment_point": 1})
doc.saveas(os.path.join(out, "mtext_two_lines.dxf"))

doc, msp = new()
doc.styles.add("DEJAVU", font="DejaVuSans.ttf")
dim = msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(50, 0), dxfattribs={"layer": "DIMS"},
                         override={"dimtxsty": "DEJAVU", "dimtxt": 5})
dim.render()
doc.saveas(os.path.join(out, "dimension.dxf"))
