// Intersections in the plane: lines, segments and circles, and the circle through three points.
// Where there is no result the point outputs are unset.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

enum geLineIntersection { geLinesParallel = 0, geLinesMeet = 1, geLinesCoincide = 2 };

// The lines p1-p2 and q1-q2 (each through two distinct points). Answers a geLineIntersection; point is
// written for geLinesMeet and unset otherwise.
int geIntersectLines(const gePoint2& p1, const gePoint2& p2, const gePoint2& q1, const gePoint2& q2,
                     gePoint2& point);

// Where the segments a1-a2 and b1-b2 meet, strictly inside both their boxes grown by 1e-8, or where their
// infinite lines meet when infinite is set. Unset when a segment is shorter than 1e-8 or there is no
// single point.
gePoint2 geIntersectSegments(const gePoint2& a1, const gePoint2& a2, const gePoint2& b1, const gePoint2& b2,
                             bool infinite);

// The unbounded line through p1 and p2 against the sphere (a circle when all z agree) of centre c and
// radius r. Answers 0, 1 (exact tangent only) or 2 points; out1 is the one further along p1->p2.
// A line given by two equal points meets nothing.
int geIntersectLineCircle(const gePoint3& p1, const gePoint3& p2, const gePoint3& c, double r, gePoint3& out1,
                          gePoint3& out2);

// The two meeting points of two circles, (x3, y3) on the left of the line from the first centre to the
// second and (x4, y4) on the right. False when they do not meet, and for concentric circles (which meet
// everywhere or nowhere).
bool geIntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double& x3, double& y3,
                        double& x4, double& y4);

// The radius of the circle through three points, its centre written to centre. 0, with centre left
// alone, when the points are collinear within 1e-6.
double geCircleThroughPoints(const gePoint2& p1, const gePoint2& p2, const gePoint2& p3, gePoint2& centre);
