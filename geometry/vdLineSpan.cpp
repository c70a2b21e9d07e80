/*
 * Implements a straight span from its two end points and a parameter running from 0 at the start
 * to 1 at the end. SplitAt lets SplitAtEnds deal with the ends before it cuts, and GetClosestPoint
 * evaluates its parameter through PointAt.
 */
#include "geometry/vdLineSpan.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdLineSpan, vdSpan, 1)

void vdLineSpan::Serialize(CArchive& ar)
{
    // The base class's data comes first in both directions, ahead of this class's version number.
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vdLineSpan::Serialize - wrong version");
}

vdSpan* vdLineSpan::Clone() const { return new vdLineSpan(m_start, m_end, m_kind); }

// The return value tells whether t lay at or beyond an end; result tells whether the split worked.
// At t = 0 first stays null and second is a whole copy, which the caller owns.
bool vdLineSpan::SplitAtEnds(double t, vdSpan*& first, vdSpan*& second, bool& result) const
{
    first = second = nullptr;
    if (t <= 0.0) {
        second = Clone();
        result = second != nullptr;
        return true;
    }
    if (t >= 1.0) {
        first = Clone();
        result = first != nullptr;
        return true;
    }
    return false;
}

bool vdLineSpan::SplitAt(double t, vdSpan*& first, vdSpan*& second) const
{
    bool result = false;
    if (SplitAtEnds(t, first, second, result))
        return result;
    const gePoint3 p = Interpolate(t);
    // Both pieces use the same p, so they meet exactly. They get vdKindLine, while the copies made
    // at the ends keep m_kind.
    first = new vdLineSpan(m_start, p, vdKindLine);
    second = new vdLineSpan(p, m_end, vdKindLine);
    return true;
}

bool vdLineSpan::Flatten(vdFlattenCallback callback, void* userData, bool, double) const
{
    return FlattenEnds(callback, userData, 1);
}

double vdLineSpan::GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const
{
    const double u = gePoint2::SegmentParameter(p, m_start.XY(), m_end.XY());
    const gePoint2 q = PointAt(u, tol);
    if (t)
        *t = u;
    if (point)
        *point = q;
    // The distance is squared and measured in XY: a point 3 away gives 9.
    return (q - p).LengthSquared();
}

gePoint2 vdLineSpan::PointAt(double t, double) const
{
    // t is not clamped: from (0, 0) to (10, 0), 1.5 gives (15, 0).
    return m_start.XY() + (m_end.XY() - m_start.XY()) * t;
}
