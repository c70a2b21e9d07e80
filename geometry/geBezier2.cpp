/*
 * Measures how far a cubic's inner controls stray from its chord, and halves the curve. A
 * flattening caller alternates the two, splitting a piece until Flatness answers 0.
 */
#include "geometry/geBezier2.h"

#include <algorithm>

double geBezier2::Flatness(double limit) const
{
    const gePoint2 chord = p3 - p0;
    const double chordLen2 = chord.LengthSquared();
    auto dist2 = [&](const gePoint2& p) {
        const gePoint2 v = p - p0;
        // A closed loop has no chord direction: measure from the start point instead.
        if (chordLen2 == 0.0)
            return v.LengthSquared();
        // Pythagoras without a square root: the squared length less the squared projection on the
        // chord. For v = (3, 4) and chord (10, 0) that is 25 - 900 / 100 = 16.
        const double along = v.Dot(chord);
        return v.LengthSquared() - along * along / chordLen2;
    };
    const double value = std::max(dist2(p1), dist2(p2));
    return value < limit ? 0.0 : value;
}

void geBezier2::Split(geBezier2& left, geBezier2& right) const
{
    const gePoint2 m01 = gePoint2::Midpoint(p0, p1);
    const gePoint2 m12 = gePoint2::Midpoint(p1, p2);
    const gePoint2 m23 = gePoint2::Midpoint(p2, p3);
    const gePoint2 m012 = gePoint2::Midpoint(m01, m12);
    const gePoint2 m123 = gePoint2::Midpoint(m12, m23);
    const gePoint2 m = gePoint2::Midpoint(m012, m123);
    // Both halves are complete before either output is written, so left or right may be this
    // curve.
    const geBezier2 l(p0, m01, m012, m);
    const geBezier2 r(m, m123, m23, p3);
    left = l;
    right = r;
}
