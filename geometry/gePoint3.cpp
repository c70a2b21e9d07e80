/*
 * Implements the 3D vector operations that need more than a line, together with their archive
 * form.
 */
#include "geometry/gePoint3.h"

#include <cmath>

#include "geometry/geDoubleBlock.h"
#include "platform/CArchive.h"

double gePoint3::Length() const { return std::sqrt(LengthSquared()); }

void gePoint3::Normalise() { *this *= 1.0 / Length(); }

gePoint3 gePoint3::Cross(const gePoint3& a, const gePoint3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

gePoint3 gePoint3::ClosestPointOnSegment(const gePoint3& a, const gePoint3& b, const gePoint3& p)
{
    const gePoint3 d = b - a;
    const double s = (p - a).Dot(d);
    // The clamping tests also guard the division: when a equals b, s is 0 and a is returned before
    // len2 = 0 could be used as a divisor.
    if (s <= 0.0)
        return a;
    const double len2 = d.LengthSquared();
    if (len2 <= s)
        return b;
    return a + d * (s / len2);
}

void gePoint3::Serialize(CArchive& ar)
{
    double v[3] = {x, y, z};
    if (ar.IsStoring()) {
        geWriteDoubles(ar, v, 3);
        return;
    }
    geReadDoubles(ar, v, 3);
    x = v[0];
    y = v[1];
    z = v[2];
}
