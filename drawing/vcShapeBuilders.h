// The circle the drawing tools and forms make from a size and a place: four quarter arcs. It
// answers a new object (the caller owns it), or null for a size not above zero or an unset point.
// The rectangle and ellipse builders are the rectangle form's (forms/RectangleEllipseShapes.h).
#pragma once
#include "geometry/gePoint2.h"

class vcCadContour;

// Four quarter arcs from the top point, counter-clockwise, with the job's default tolerance.
vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre);
