/*
 * Solves line, segment and circle intersections in closed form. Segments are first met as infinite
 * lines by geIntersectLines and then checked against their boxes; the circle functions work on
 * their own.
 */
#include "geometry/geIntersect.h"

#include <cmath>

#include "geometry/geBox2.h"

int geIntersectLines(const gePoint2& p1, const gePoint2& p2, const gePoint2& q1, const gePoint2& q2,
                     gePoint2& point)
{
    // Each line is written as a x + b y + c = 0. For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and the
    // point is (1, 1).
    const double a1 = p1.y - p2.y, b1 = p2.x - p1.x, c1 = p1.x * p2.y - p1.y * p2.x;
    const double a2 = q1.y - q2.y, b2 = q2.x - q1.x, c2 = q1.x * q2.y - q1.y * q2.x;
    const double d = a1 * b2 - b1 * a2;
    if (d != 0.0) {
        point = {-(b2 * c1 - b1 * c2) / d, -(a1 * c2 - a2 * c1) / d};
        return geLinesMeet;
    }
    point = gePoint2();
    // Parallel lines coincide when c is in the same ratio as the direction coefficients. A
    // horizontal first line has a1 = 0, so b is compared instead.
    const bool coincide = (a1 != 0.0 ? a2 : b2) * c1 == c2 * (a1 != 0.0 ? a1 : b1);
    return coincide ? geLinesCoincide : geLinesParallel;
}

gePoint2 geIntersectSegments(const gePoint2& a1, const gePoint2& a2, const gePoint2& b1, const gePoint2& b2,
                             bool infinite)
{
    constexpr double tol = 1e-8;
    if (gePoint2::IsNear(a1, a2, tol) || gePoint2::IsNear(b1, b2, tol))
        return {};
    gePoint2 p;
    if (geIntersectLines(a1, a2, b1, b2, p) != geLinesMeet)
        return {};
    if (infinite)
        return p;
    // The point is already on both lines, so lying within a segment's box puts it on that segment.
    // The tolerance also gives a horizontal or vertical segment's flat box some thickness; a
    // strict test would otherwise reject every point.
    if (geBox2(a1, a2).ContainsStrictly(p, tol) && geBox2(b1, b2).ContainsStrictly(p, tol))
        return p;
    return {};
}

int geIntersectLineCircle(const gePoint3& p1, const gePoint3& p2, const gePoint3& c, double r, gePoint3& out1,
                          gePoint3& out2)
{
    out1 = gePoint3();
    out2 = gePoint3();
    const gePoint3 d = p2 - p1;
    const double a = d.LengthSquared();
    if (a == 0.0)
        return 0;
    // Substituting p1 + t * d into the sphere gives a t² + b t + k = 0.
    const double b = 2.0 * d.Dot(p1 - c);
    const double k = (p1 - c).LengthSquared() - r * r;
    const double disc = b * b - 4.0 * a * k;
    if (disc < 0.0)
        return 0;
    if (disc == 0.0) {
        out1 = p1 + d * (-b / (2.0 * a));
        return 1;
    }
    const double root = std::sqrt(disc);
    // As a is positive, adding the root gives the larger t. From x = -5 to 5 through the centre of
    // a radius 3 circle, t is 0.8 and 0.2, so x is 3 and then -3.
    out1 = p1 + d * ((root - b) / (2.0 * a));
    out2 = p1 + d * ((-root - b) / (2.0 * a));
    return 2;
}

bool geIntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double& x3, double& y3,
                        double& x4, double& y4)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > r1 + r2 || d < std::fabs(r1 - r2) || d == 0.0)
        return false;
    // The distance from the first centre to the common chord, with h half the chord's length. Two
    // radius 5 circles with centres 6 apart give a = 3 and h = 4.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    // Rounding may put a touching pair a hair past r1; they still touch at one point.
    const double h2 = r1 * r1 - a * a;
    const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
    const double px = x1 + a * dx / d, py = y1 + a * dy / d;
    x3 = px - h * dy / d;
    y3 = py + h * dx / d;
    x4 = px + h * dy / d;
    y4 = py - h * dx / d;
    return true;
}

double geCircleThroughPoints(const gePoint2& p1, const gePoint2& p2, const gePoint2& p3, gePoint2& centre)
{
    // Twice the signed area of the triangle, so the collinearity limit is on area, not distance.
    const double g = (p2.y - p3.y) * (p1.x - p2.x) - (p2.x - p3.x) * (p1.y - p2.y);
    if (std::fabs(g) < 1e-6)
        return 0.0;
    // With k2, the right-hand sides of the two perpendicular bisector equations, solved for the
    // centre by Cramer's rule.
    const double k1 = (p1.LengthSquared() - p2.LengthSquared()) / 2.0;
    const double k2 = (p2.LengthSquared() - p3.LengthSquared()) / 2.0;
    centre = {((p2.y - p3.y) * k1 - (p1.y - p2.y) * k2) / g, ((p1.x - p2.x) * k2 - (p2.x - p3.x) * k1) / g};
    return (centre - p1).Length();
}
