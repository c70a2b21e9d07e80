// The shapes the drawing tools and forms make from a size and a place: a circle of four quarter
// arcs, and the rectangle and ellipse outlines of the rectangle form. Each answers a new object
// (the caller owns it), or null for a size not above zero or an unset point.
#pragma once
#include "geometry/gePoint2.h"

class vcCadContour;

// Four quarter arcs from the top point, counter-clockwise, with the job's default tolerance.
vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre);
// A rectangle from its lower-left corner; a signed corner radius rounds (positive) or cuts in
// (negative) the corners, and one above half a side gives square corners.
vcCadContour* vcCreateRectangleShape(double width, double height, const gePoint2& corner, double cornerRadius);
// An axis-parallel ellipse of four Bezier quarters filling the box from its lower-left corner.
vcCadContour* vcCreateEllipseShape(double width, double height, const gePoint2& corner);
