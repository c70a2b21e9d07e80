// Plane geometry of implicit lines a x + b y + c = 0, used by the line and arc intersections,
// and the angle at a vertex used by the span code.
#pragma once
#include <array>
#include <optional>

struct utLineCoeffs {
    double a, b, c;
};

// The line through (x1, y1) and (x2, y2): a = y1 - y2, b = x2 - x1, c = x1 y2 - y1 x2;
// a = b = c = 1 for two equal points.
utLineCoeffs utLineFromPoints(double x1, double y1, double x2, double y2);

// Inverse of the 2 x 2 matrix (m00 m01; m10 m11) as m00', m01', m10', m11'; none when the
// determinant is exactly 0.
std::optional<std::array<double, 4>> utInvert2x2(double m00, double m01, double m10, double m11);

// Intersection of a x + b y + c = 0 and d x + e y + f = 0. Answers -1 when the first is no line
// (a = b = 0), -2 when the second is none, 0 for parallel lines, 2 for coinciding lines (point
// set to 0, 0), 1 with the point otherwise. Comparisons are exact.
int utIntersectLines(double a, double b, double c, double d, double e, double f, double& x, double& y);

// The counter-clockwise angle from P1 - V to P2 - V in [0, 2 pi); 0 when both the cross and dot
// products are 0.
double utAngleBetween(double p1x, double p1y, double vx, double vy, double p2x, double p2y);
