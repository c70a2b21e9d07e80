/*
 * Solves small problems of plane lines and angles in double precision, with exact tests against
 * zero and no tolerance. utIntersectLines calls utInvert2x2 only to learn whether the lines are
 * parallel and then solves for the point itself; no state is kept between calls.
 */
#include "util/utLineMath.h"

#include <cmath>
#include <numbers>

utLineCoeffs utLineFromPoints(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 && y1 == y2)
        return {1.0, 1.0, 1.0};
    return {y1 - y2, x2 - x1, x1 * y2 - y1 * x2};
}

std::optional<std::array<double, 4>> utInvert2x2(double m00, double m01, double m10, double m11)
{
    const double det = m00 * m11 - m01 * m10;
    if (det == 0.0)
        return std::nullopt;
    return std::array<double, 4>{m11 / det, -m01 / det, -m10 / det, m00 / det};
}

int utIntersectLines(double a, double b, double c, double d, double e, double f, double& x, double& y)
{
    if (a == 0.0 && b == 0.0)
        return -1;
    if (d == 0.0 && e == 0.0)
        return -2;
    // The matrix goes in transposed, which leaves the determinant a e - b d as it is.
    if (!utInvert2x2(a, d, b, e)) {
        x = 0.0;
        y = 0.0;
        // Parallel: the lines coincide when their c terms scale like their a (or b) terms.
        const double lhs = (a != 0.0 ? d : e) * c;
        // For x + y - 1 = 0 and 2x + 2y - 2 = 0 both products are -2, so the answer is 2.
        const double rhs = f * (a != 0.0 ? a : b);
        return lhs == rhs ? 2 : 0;
    }
    const double det = a * e - b * d;
    x = (b * f - c * e) / det;
    y = (c * d - a * f) / det;
    return 1;
}

double utAngleBetween(double p1x, double p1y, double vx, double vy, double p2x, double p2y)
{
    const double ux = p1x - vx, uy = p1y - vy;
    const double wx = p2x - vx, wy = p2y - vy;
    const double cross = ux * wy - uy * wx;
    const double dot = ux * wx + uy * wy;
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    double angle = std::atan2(cross, dot);
    // Clockwise turns come out negative: arms (1, 0) and (0, -1) give -pi/2, which becomes 3 pi/2.
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    if (angle >= 2.0 * std::numbers::pi)  // a tiny negative angle rounds up to 2 pi
        angle = 0.0;
    return angle;
}
