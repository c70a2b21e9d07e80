// Bezier arithmetic by de Casteljau's construction, and the nearest point on a cubic.
// Control polygons are arrays of points: degree + 1 of them, four for a cubic.
#pragma once
#include "geometry/gePoint2.h"

// The point at t of a Bezier of the given degree (0 to 5; unset beyond). When asked, left receives the
// first point of each level (the polygon of [0, t]) and right the last point of each level in reverse
// (the polygon of [t, 1]), each degree + 1 points.
gePoint2 geBezierDeCasteljau(const gePoint2* ctrl, int degree, double t, gePoint2* left = nullptr,
                             gePoint2* right = nullptr);

// The point of the cubic at t clamped to [0, 1].
gePoint2 geBezierPoint(double t, const gePoint2 ctrl[4]);

// The cubic split at t (not clamped) into left and right control polygons of four points.
void geBezierSplit(const gePoint2 ctrl[4], double t, gePoint2 left[4], gePoint2 right[4]);

// The point of the cubic nearest p, with its parameter in t (Schneider's method).
gePoint2 geBezierNearestPoint(const gePoint2& p, const gePoint2 ctrl[4], double& t);
