/*
 * Converts between the ways of describing an arc over a chord (bulge, radius, sagitta, centre,
 * middle point) and picks a chord count for flattening it. The sign of the bulge, radius or
 * sagitta carries the arc's direction through the conversions. Degenerate input mostly ends in 0
 * or an unset point, which the callers here test before going on.
 */
#include "geometry/geArcMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
double HalfChord(const gePoint3& start, const gePoint3& end) { return (end.XY() - start.XY()).Length() / 2.0; }
}  // namespace

double geBulgeFromMidPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p)
{
    const gePoint2 chord = end.XY() - start.XY();
    const double len2 = chord.LengthSquared();
    if (len2 == 0.0)
        return 0.0;
    // For the chord (0, 0) to (2, 0) and p = (1, -1), the cross product is 2 and the bulge 2 * 2 /
    // 4 = 1, a half circle.
    return 2.0 * (p - start.XY()).Cross(chord) / len2;
}

double geBulgeFromRadius(const gePoint3& start, const gePoint3& end, double r)
{
    // asin(h / r) is half the included angle and at most a quarter turn, so the result describes
    // an arc no larger than a half circle.
    return std::tan(std::asin(HalfChord(start, end) / r) / 2.0);
}

double geBulgeFromSagitta(const gePoint3& start, const gePoint3& end, double s)
{
    const double h = HalfChord(start, end);
    const double c = 2.0 * h;
    // With c = 2 and s = 0.5, r is 1 + 0.25 = 1.25 and the bulge tan(asin(0.8) / 2) = 0.5.
    const double r = c * c / (8.0 * s) + s / 2.0;
    return std::tan(std::asin(h / r) / 2.0);
}

double geRadiusFromBulge(const gePoint3& start, const gePoint3& end, double b)
{
    const double c = 2.0 * HalfChord(start, end);
    const double r = c / (2.0 * std::sin(2.0 * std::atan(b)));
    // A zero bulge divides by zero; the infinity or NaN that results becomes 0, which
    // geSagittaFromBulge takes as a straight line.
    return std::isfinite(r) ? r : 0.0;
}

double geSagittaFromBulge(const gePoint3& start, const gePoint3& end, double b)
{
    const double r = geRadiusFromBulge(start, end, b);
    if (r == 0.0)
        return 0.0;
    const double h = HalfChord(start, end);
    // A half circle can land a rounding error past h = |r|.
    const double rest = std::max(0.0, r * r - h * h);
    return (std::fabs(r) - std::sqrt(rest)) * (r > 0.0 ? 1.0 : -1.0);
}

double geArcCentreFromBulge(const gePoint3& start, const gePoint3& end, double b, gePoint3& centre)
{
    const gePoint2 m = gePoint2::Midpoint(start.XY(), end.XY());
    if (b == 0.0) {
        centre = gePoint3(m, start.z);
        return 0.0;
    }
    const gePoint2 v = m - start.XY();
    const double vlen = v.Length();
    if (vlen == 0.0) {
        centre = gePoint3(m, start.z);
        return 0.0;
    }
    const double s = b * vlen;
    const double r = (s * s + vlen * vlen) / (2.0 * s);
    // The centre lies r - s from the chord's middle, and v has length vlen, hence the factor r /
    // vlen - b. For a chord of 2 and b = 0.5, s is 0.5, r is 1.25 and the distance 0.75.
    centre = gePoint3(m - v.Perpendicular() * (r / vlen - b), start.z);
    return std::fabs(r);
}

gePoint3 geArcMidPoint(const gePoint3& start, const gePoint3& end, double b)
{
    if (start.IsNear(end, 1e-9))
        return {};
    const gePoint2 m = gePoint2::Midpoint(start.XY(), end.XY());
    const gePoint2 v = m - start.XY();
    // The perpendicular is as long as half the chord, so multiplying by b gives the sagitta
    // directly.
    return gePoint3(m + v.Perpendicular() * b, start.z);
}

gePoint2 geArcMidPointFromCentre(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre)
{
    const gePoint2 m = gePoint2::Midpoint(start.XY(), end.XY());
    if (gePoint2::IsNear(m, centre, 1e-6))
        return {};
    gePoint2 u = m - centre;
    u.Normalise();
    double a = gePoint2::AngleBetween(start.XY() - centre, end.XY() - centre);
    if (r > 0.0)
        a = 2.0 * std::numbers::pi - a;
    // Past half a turn the arc's middle lies on the far side of the centre from the chord's
    // middle.
    if (a > std::numbers::pi)
        u = -u;
    return centre + u * std::fabs(r);
}

double geBulgeFromCentreUnclamped(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre)
{
    if (std::fabs(r) < 1e-24)
        return 0.0;
    const gePoint2 mid = geArcMidPointFromCentre(start, end, r, centre);
    // An unset middle means the centre sits on the chord, so the arc is a half circle and only the
    // direction is left to choose.
    if (mid.IsUnset())
        return r >= 0.0 ? 1.0 : -1.0;
    return geBulgeFromMidPoint(start, end, mid);
}

double geBulgeFromCentre(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre)
{
    return std::clamp(geBulgeFromCentreUnclamped(start, end, r, centre), -1.0, 1.0);
}

int geArcChordCount(double sweep, double radius, double tol, double maxStep)
{
    sweep = std::fabs(sweep);
    if (!(sweep > 0.0) || !std::isfinite(sweep))
        return 1;
    double step = maxStep > 0.0 ? maxStep : std::numeric_limits<double>::infinity();
    if (radius > 0.0 && tol > 0.0) {
        const double c = (radius - tol) / radius;  // NaN for an endless radius: no step is fine enough
        // A chord strays from the arc by radius * (1 - cos(step / 2)), solved here for step.
        // Radius 10 with tol 0.1 gives c = 0.99 and a step of about 0.283, so a half turn needs 12
        // chords. The clamp covers a tol above twice the radius.
        step = std::min(step, std::isnan(c) ? 0.0 : 2.0 * std::acos(std::clamp(c, -1.0, 1.0)));
    }
    const double n = std::ceil(sweep / step);
    // Compared as a double before the cast, since a huge count would not fit an int.
    if (!(n < geMaxArcChords))  // also a step of 0 or NaN
        return geMaxArcChords;
    return std::max(1, static_cast<int>(n));
}
