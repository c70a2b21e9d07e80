// The circle the circle form and the circle tool make.
#pragma once
#include "geometry/gePoint2.h"

class vcCadContour;

// Four quarter arcs from the top point, counter-clockwise, with the job's default tolerance; null
// when the diameter is not above zero or the centre is unset. The caller owns the result.
vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre);
class vdContour;

// Whether the contour is a circle as the circle form makes it: four arc spans, each a quarter circle
// (bulge within 0.001 of tan(pi / 8)), with equal diagonals and equal sides within twice the
// contour's tolerance.
bool IsCircleContour(const vdContour& contour);
