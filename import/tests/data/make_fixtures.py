#!/usr/bin/python3
# Writes the DXF fixtures of the import tests (run from this folder).
import ezdxf

doc = ezdxf.new("R2010")
doc.layers.add("WHITE", color=7)
doc.layers.add("RED", color=1)
near = doc.layers.add("NEARWHITE")
near.rgb = (255, 255, 254)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "nearwhite"})
doc.saveas("layers.dxf")

doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5)
msp.add_spline(fit_points=[(0, 0), (10, 10), (20, 0), (30, 10)])
doc.saveas("curves.dxf")
