/*
 * Implements the cubic span, which keeps two control points beside the ends of its base class.
 * Splitting, evaluation and the nearest point go through the four-point polygon that
 * GetControlPolygon assembles for the geBezier functions. The constructor, loading and
 * SetControlPoint run FixControlPoints, so that a control lying on its end does not leave that end
 * without a direction. Flattening halves the curve until the pieces are flat enough, and
 * vdArcToBezier fits such a span to an arc.
 */
#include "geometry/vdBezierSpan.h"

#include <algorithm>
#include <cmath>

#include "geometry/geBezier2.h"
#include "geometry/geBezierMath.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdBezierSpan, vdSpan, 1)

vdBezierSpan::vdBezierSpan(const gePoint3& start, const gePoint3& end, const gePoint2& c1, const gePoint2& c2)
    : vdSpan(start, end, vdKindBezier), m_c1(c1), m_c2(c2)
{
    FixControlPoints();
}

// Controls that are not finite are replaced first, at 0.3 of the chord from their end. Where the
// ends meet, the chord gives no direction to move along, so the controls then stay. Otherwise a
// control that is unset or lies on its end moves 1% along the chord: from (0, 0) to (10, 0), a c1
// at the start becomes (0.1, 0).
void vdBezierSpan::FixControlPoints()
{
    const gePoint2 s = m_start.XY(), e = m_end.XY();
    const gePoint2 d = e - s;
    const bool endsMeet = m_start.IsNear(m_end, 1e-10);
    auto finite = [](const gePoint2& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!finite(m_c1))
        m_c1 = endsMeet ? s : s + d * 0.3;
    if (!finite(m_c2))
        m_c2 = endsMeet ? e : e - d * 0.3;
    if (endsMeet)
        return;
    auto unset = [](const gePoint2& p) { return p.x == geUnset || p.y == geUnset; };
    if (unset(m_c1) || gePoint2::IsNear(m_c1, s, 1e-10))
        m_c1 = s + d * 0.01;
    if (unset(m_c2) || gePoint2::IsNear(m_c2, e, 1e-10))
        m_c2 = e - d * 0.01;
}

void vdBezierSpan::GetControlPolygon(gePoint2 ctrl[4]) const
{
    ctrl[0] = m_start.XY();
    ctrl[1] = m_c1;
    ctrl[2] = m_c2;
    ctrl[3] = m_end.XY();
}

void vdBezierSpan::Serialize(CArchive& ar)
{
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_c1.x << m_c1.y << m_c2.x << m_c2.y;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vdBezierSpan::Serialize - wrong version");
    gePoint2 c1, c2;
    ar >> c1.x >> c1.y >> c2.x >> c2.y;
    if (!std::isfinite(c1.x) || !std::isfinite(c1.y) || !std::isfinite(c2.x) || !std::isfinite(c2.y))
        throw PersistError(L"vdBezierSpan::Serialize - a control point is not finite");
    // The members are set after the checks, so a refused record leaves the old controls in place.
    m_c1 = c1;
    m_c2 = c2;
    FixControlPoints();
}

vdSpan* vdBezierSpan::Clone() const { return new vdBezierSpan(m_start, m_end, m_c1, m_c2); }

bool vdBezierSpan::SplitAt(double t, vdSpan*& first, vdSpan*& second) const
{
    first = second = nullptr;
    if (t <= 0.0) {
        second = Clone();
        return second != nullptr;
    }
    if (t >= 1.0) {
        first = Clone();
        return first != nullptr;
    }
    gePoint2 ctrl[4], left[4], right[4];
    GetControlPolygon(ctrl);
    geBezierSplit(ctrl, t, left, right);
    // Both pieces are laid at the start's z, the far end of the second included.
    const double z = m_start.z;
    first = new vdBezierSpan(gePoint3(left[0], z), gePoint3(left[3], z), left[1], left[2]);
    second = new vdBezierSpan(gePoint3(right[0], z), gePoint3(right[3], z), right[1], right[2]);
    return true;
}

namespace {
struct BezierFlattener {
    vdFlattenCallback callback;
    void* userData;
    const vdBezierSpan* span;
    double limit;  // tol squared
    gePoint2 end;
    double endZ;

    // Reports the end of each flat piece, left half before right, so the points come in order
    // along the curve and Flatten has to send the start itself. A false answer from the callback
    // stops the rest through the &&.
    bool Piece(const geBezier2& piece, int depth)
    {
        ++depth;
        // Flatness is held against the squared tolerance; the depth limit ends the halving of a
        // curve that does not get that flat.
        if (depth > geMaxBezierDepth || piece.Flatness(limit) < limit) {
            // The comparison is exact, so end has to hold the same value as p3 of the piece
            // Flatten starts with.
            const int code = piece.p3 == end ? vdFlattenLast : vdFlattenInterior;
            return callback(gePoint3(piece.p3, endZ), code, span, 1, userData);
        }
        geBezier2 left, right;
        piece.Split(left, right);
        return Piece(left, depth) && Piece(right, depth);
    }
};
}  // namespace

bool vdBezierSpan::Flatten(vdFlattenCallback callback, void* userData, bool, double tol) const
{
    if (tol <= 0.0)
        return false;
    if (!callback(m_start, vdFlattenFirst, this, 1, userData))
        return false;
    const gePoint2 s = m_start.XY();
    // A cubic stays within the hull of its four points, so here the whole curve is within tol of
    // the start and its two ends describe it.
    if (gePoint2::IsNear(m_c1, s, tol) && gePoint2::IsNear(m_c2, s, tol) && gePoint2::IsNear(m_end.XY(), s, tol))
        return callback(m_end, vdFlattenLast, this, 1, userData);
    BezierFlattener f{callback, userData, this, tol * tol, m_end.XY(), m_end.z};
    return f.Piece(geBezier2(s, m_c1, m_c2, m_end.XY()), 0);
}

bool vdBezierSpan::Reverse()
{
    std::swap(m_start, m_end);
    std::swap(m_c1, m_c2);
    return true;
}

bool vdBezierSpan::TransformXY(const geMatrix3& m)
{
    vdSpan::TransformXY(m);
    // The controls have to go through the same matrix as the ends, or the curve would change
    // shape.
    m_c1 = m.TransformXY(m_c1);
    m_c2 = m.TransformXY(m_c2);
    return true;
}

double vdBezierSpan::GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double) const
{
    gePoint2 ctrl[4];
    GetControlPolygon(ctrl);
    double u = 0.0;
    const gePoint2 q = geBezierNearestPoint(p, ctrl, u);
    if (t)
        *t = u;
    if (point)
        *point = q;
    return (q - p).LengthSquared();
}

gePoint2 vdBezierSpan::PointAt(double t, double) const
{
    gePoint2 ctrl[4];
    GetControlPolygon(ctrl);
    return geBezierPoint(t, ctrl);
}

bool vdBezierSpan::SetControlPoint(int index, const gePoint2& p)
{
    if (index == 0)
        m_c1 = p;
    else if (index == 1)
        m_c2 = p;
    else
        return false;
    // This can move the control just set, so GetControlPoint may answer another point than p, for
    // example when p lies on its end.
    FixControlPoints();
    return true;
}

namespace {
gePoint2 TangentOrX(gePoint2 d, bool normalise)
{
    // A vanishing tangent answers the unit x axis, even when no normalising was asked for.
    if (d.LengthSquared() < 1e-19)
        return {1.0, 0.0};
    if (normalise)
        d.Normalise();
    return d;
}
}  // namespace

gePoint2 vdBezierSpan::GetStartDirection(bool normalise) const { return TangentOrX(m_c1 - m_start.XY(), normalise); }

gePoint2 vdBezierSpan::GetEndDirection(bool normalise) const { return TangentOrX(m_end.XY() - m_c2, normalise); }

vdBezierSpan* vdArcToBezier(const vdArcSpan& arc)
{
    const gePoint2 s = arc.GetStartXY(), e = arc.GetEndXY();
    const gePoint2 m = arc.PointAt(0.5, 1e-6);
    // In an almost straight arc t0 and t1 are nearly equal and k would divide by next to nothing,
    // so the controls go on the chord instead.
    if (std::fabs(arc.GetBulge()) < 1e-6)
        return new vdBezierSpan(arc.GetStart(), arc.GetEnd(), s + (e - s) * 0.3, s + (e - s) * 0.6);
    const gePoint2 t0 = arc.GetStartDirection(false), t1 = arc.GetEndDirection(false);
    // Match the middle point in the coordinate across the chord's main direction.
    const bool steep = std::fabs(e.y - s.y) > std::fabs(e.x - s.x);
    // At one half a cubic is (s + 3c1 + 3c2 + e) / 8; with c1 = s + k t0 and c2 = e - k t1 this
    // solves to k. As t0 - t1 stands square to the chord, its coordinate along the chord could be
    // zero. For the quarter circle from (1, 0) to (0, 1) about the origin, y gives (5.657 - 4) / 3
    // = 0.552.
    const double k = steep ? (8 * m.x - 4 * s.x - 4 * e.x) / (3 * t0.x - 3 * t1.x)
                           : (8 * m.y - 4 * s.y - 4 * e.y) / (3 * t0.y - 3 * t1.y);
    if (!std::isfinite(k))
        return nullptr;
    return new vdBezierSpan(arc.GetStart(), arc.GetEnd(), s + t0 * k, e - t1 * k);
}
