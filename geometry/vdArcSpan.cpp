/*
 * Implements the circular arc span, whose shape comes entirely from its two ends and m_bulge.
 * PointAt turns these into points by a rational formula without trigonometry, and SplitAt, Flatten
 * and FindParameter work in its parameter t. Centre, radius and sweep are not stored but derived
 * from the bulge at each call, so moving an end while the bulge stays gives an arc of the same
 * angle. GetClosestPoint and FindParameter compare squared distances.
 */
#include "geometry/vdArcSpan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geArcMath.h"
#include "geometry/geIntersect.h"
#include "geometry/vdLineSpan.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdArcSpan, vdSpan, 1)

namespace {
constexpr double kMaxArcStep = 0.15707963267948966;  // pi/20
}

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, double bulge, int kind)
    : vdSpan(start, end, kind), m_bulge(std::clamp(bulge, -1.0, 1.0))
{
}

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& through, int kind)
    : vdSpan(start, end, kind)
{
    SetControlPoint(0, through);
}

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& centre, bool counterClockwise)
    : vdSpan(start, end, vdKindArc)
{
    SetBulgeFromCentre(centre, counterClockwise);
}

void vdArcSpan::Serialize(CArchive& ar)
{
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_bulge;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vdArcSpan::Serialize - wrong version");
    double bulge = 0.0;
    ar >> bulge;
    // The value is checked in a local first, so m_bulge is unchanged when this throws.
    if (!std::isfinite(bulge))
        throw PersistError(L"vdArcSpan::Serialize - the bulge is not a finite number");
    m_bulge = bulge;
}

vdSpan* vdArcSpan::Clone() const
{
    auto* copy = new vdArcSpan(m_start, m_end, 0.0, m_kind);
    copy->m_bulge = m_bulge;  // a stored bulge beyond 1 stays as it is
    return copy;
}

// The pieces are new objects that pass to the caller. A cut at or before the start fills second
// alone, one at or past the end fills first alone, and the other pointer stays null.
bool vdArcSpan::SplitAt(double t, vdSpan*& first, vdSpan*& second) const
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
    const gePoint3 p(PointAt(t), m_start.z);
    // Each piece is fitted through a point inside its own stretch of t: for t = 0.4 these are the
    // points at 0.2 and 0.7.
    auto* a = new vdArcSpan(m_start, p, PointAt(t / 2.0), m_kind);
    auto* b = new vdArcSpan(p, m_end, PointAt(t + (1.0 - t) / 2.0), m_kind);
    if (m_bulge != 0.0 && (!a->LiesOnCircleOf(*this) || !b->LiesOnCircleOf(*this))) {
        // A piece too short for its three points to tell a circle came out straight or on another
        // circle: it keeps the circle it was cut from, so that its centre is never the middle of its
        // own chord. The parametrisation turns by phi with tan(phi/2) = 2tb / (1 + (1 - 2t)b^2) up
        // to t, and a piece's bulge is tan of a quarter of its turn.
        const auto pieceBulge = [b = m_bulge](double u) {
            // For a half circle, b = 1, cut at u = 0.5 the quotient is 1, atan gives pi/4 and the
            // result is tan(pi/8) = 0.414, a quarter circle.
            return std::tan(0.5 * std::atan(2.0 * u * b / (1.0 + (1.0 - 2.0 * u) * b * b)));
        };
        a->m_bulge = pieceBulge(t);
        // Seen from the far end, the second piece is the first 1 - t of the same arc, so one
        // formula serves both.
        b->m_bulge = pieceBulge(1.0 - t);
    }
    first = a;
    second = b;
    return true;
}

bool vdArcSpan::LiesOnCircleOf(const vdArcSpan& arc) const
{
    // A straight piece has no circle, and opposite signs turn opposite ways, so neither can match.
    if (m_bulge == 0.0 || arc.m_bulge == 0.0 || (m_bulge > 0.0) != (arc.m_bulge > 0.0))
        return false;
    gePoint3 mine, theirs;
    const double r = GetCentre(mine), R = arc.GetCentre(theirs);
    // The slack grows with the radius: 1e-6 up to a radius of 1, 1e-3 at a radius of 1000.
    const double slack = 1e-6 * std::max(1.0, R);
    return std::fabs(r - R) <= slack && (mine.XY() - theirs.XY()).Length() <= slack;
}

bool vdArcSpan::Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const
{
    if (tol <= 0.0)
        return false;
    if (endsOnly)
        return FlattenEnds(callback, userData, GetKind());
    double radius = 0.0;
    const double theta = GetSweepAngle(&radius);
    // A straight span has radius 0 and leaves here as well, so the angle of pi that GetSweepAngle
    // gives for it is not used.
    if (tol > radius)
        return FlattenEnds(callback, userData, 1);
    const int n = geArcChordCount(theta, radius, tol, kMaxArcStep);
    if (n <= 1)
        return FlattenEnds(callback, userData, 1);
    if (!callback(m_start, vdFlattenFirst, this, 1, userData))
        return false;
    // Equal steps of t put these points on the arc at unequal angles. The two ends are sent as
    // stored instead, and a false answer from the callback ends the walk.
    for (int i = 1; i < n; ++i) {
        if (!callback(gePoint3(PointAt(static_cast<double>(i) / n), m_start.z), vdFlattenInterior, this, 1, userData))
            return false;
    }
    return callback(m_end, vdFlattenLast, this, 1, userData);
}

bool vdArcSpan::Reverse()
{
    std::swap(m_start, m_end);
    // Swapping the ends alone would mirror the arc across its chord; the negated bulge keeps it on
    // the same points.
    m_bulge = -m_bulge;
    return true;
}

// tol is held against squared distances, so the 1e-12 that GetClosestPoint passes stands for 1e-6
// in length. Equal distances to both ends answer the middle of the interval, and depth stops the
// recursion after 64 halvings.
double vdArcSpan::FindParameter(const gePoint2& q, double a, double c, double tol, int depth) const
{
    const double da = (PointAt(a) - q).LengthSquared();
    const double dc = (PointAt(c) - q).LengthSquared();
    const double h = (c - a) / 2.0;
    if (depth >= 64 || da == dc)
        return (a + c) / 2.0;
    if (dc > da)
        return da <= tol ? a : FindParameter(q, a, a + h, tol, depth + 1);
    return dc <= tol ? c : FindParameter(q, c - h, c, tol, depth + 1);
}

double vdArcSpan::GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const
{
    gePoint3 centre3;
    const double radius = GetCentre(centre3);
    // With a sagitta below about 3.2e-5 (its square under 1e-9) the arc is treated as its chord. A
    // zero radius or an unset centre gives nothing to project from and goes the same way.
    if (GetSagittaSquared() < 1e-9 || radius == 0.0 || centre3.IsUnset())
        return vdLineSpan(m_start, m_end).GetClosestPoint(p, t, point, tol);
    const gePoint2 c = centre3.XY();
    const int side = m_bulge > 0.0 ? 1 : -1;
    double u;
    gePoint2 q;
    double dist2;
    // The centre lies on both bounding rays, so the sector test would send it to an end; every point of
    // the arc is equally near and the middle point is the answer.
    gePoint2 toP = p - c;
    if (toP.LengthSquared() < 1e-14) {
        u = 0.5;
        q = GetMidArcPoint();
        dist2 = radius * radius;
    } else if (gePoint2::Orientation(p, c, m_start.XY()) == side && gePoint2::Orientation(p, c, m_end.XY()) == -side) {
        // Here p lies between the rays from the centre through the two ends, so the nearest point
        // is p moved along its own ray onto the circle.
        toP.Normalise();
        q = c + toP * radius;
        u = FindParameter(q, 0.0, 1.0, 1e-12);
        dist2 = (p - q).LengthSquared();
    } else {
        // Outside that sector one of the ends is nearest; at equal distances the answer is m_end
        // with t = 1.
        const double ds = (p - m_start.XY()).LengthSquared();
        const double de = (p - m_end.XY()).LengthSquared();
        if (de > ds) {
            u = 0.0;
            q = m_start.XY();
            dist2 = ds;
        } else {
            u = 1.0;
            q = m_end.XY();
            dist2 = de;
        }
    }
    if (t)
        *t = u;
    if (point)
        *point = q;
    return dist2;
}

gePoint2 vdArcSpan::PointAt(double t, double) const
{
    // The ends are answered as stored, free of rounding, and a t outside [0, 1] stops at them.
    if (t <= 0.0)
        return m_start.XY();
    if (t >= 1.0)
        return m_end.XY();
    const gePoint2 d = m_end.XY() - m_start.XY();
    const double b = m_bulge;
    // The divisor q is at least 1, and b = 0 leaves plain interpolation along the chord. From (0,
    // 0) to (2, 0) with b = 1 and t = 0.25, g is 0.5, f 0.375, a 0.125 and q 1.25, which gives
    // (0.2, -0.6): about 37 degrees from the start, not 45.
    const double g = 1.0 - 2.0 * t;
    const double f = 2.0 * t * (1.0 - t) * b;
    const double a = t * (1.0 - b * b * g);
    const double q = 1.0 + b * b * g * g;
    return m_start.XY() + gePoint2((a * d.x + f * d.y) / q, (a * d.y - f * d.x) / q);
}

gePoint2 vdArcSpan::GetControlPoint(int index) const
{
    if (index != 0)
        return {};
    return GetMidArcPoint();
}

bool vdArcSpan::SetControlPoint(int index, const gePoint2& p)
{
    if (index != 0)
        return false;
    // A point to the right of the chord gives a positive bulge: from (0, 0) to (2, 0) a
    // counter-clockwise arc passes below the chord.
    const bool right = gePoint2::Orientation(p, m_start.XY(), m_end.XY()) == -1;
    const double h = m_start.IsUnset() || m_end.IsUnset() ? 0.0 : (m_end - m_start).Length() / 2.0;
    const gePoint2 m = gePoint2::Midpoint(m_start.XY(), m_end.XY());
    // Outside the circle that has the chord as its diameter, an arc through p would exceed a half
    // circle, so the bulge stops at 1 or -1 on p's side.
    if ((p - m).LengthSquared() > h * h) {
        m_bulge = right ? 1.0 : -1.0;
        return true;
    }
    gePoint2 centre;
    const double r = geCircleThroughPoints(m_start.XY(), m_end.XY(), p, centre);
    // Without a circle through the three points the span becomes straight.
    if (r == 0.0)
        m_bulge = 0.0;
    else
        m_bulge = geBulgeFromCentre(m_start, m_end, right ? r : -r, centre);
    return true;
}

gePoint2 vdArcSpan::GetStartDirection(bool normalise) const
{
    if (m_bulge == 0.0)
        return ChordDirection(normalise);
    gePoint3 c;
    GetCentre(c);
    gePoint2 r = m_start.XY() - c.XY();
    if (normalise && r.LengthSquared() > 0.0)
        r.Normalise();
    // The tangent is the radius vector turned by a quarter, the sense of the arc choosing which
    // way. Unless normalised it is as long as the radius, here and in GetEndDirection, and
    // vdArcToBezier builds on that equal length.
    const gePoint2 d(r.y, -r.x);
    return m_bulge > 0.0 ? -d : d;
}

gePoint2 vdArcSpan::GetEndDirection(bool normalise) const
{
    if (m_bulge == 0.0)
        return ChordDirection(normalise);
    gePoint3 c;
    GetCentre(c);
    gePoint2 r = m_end.XY() - c.XY();
    if (normalise && r.LengthSquared() > 0.0)
        r.Normalise();
    const gePoint2 d(r.y, -r.x);
    return m_bulge > 0.0 ? -d : d;
}

void vdArcSpan::GetSnapPoint(int index, double tol, vdSnapPoint& snap) const
{
    // An index other than 0 or 1 leaves snap as it was.
    if (index == 0) {
        snap.type = vdSnapMiddle;
        snap.pt = PointAt(0.5, tol);
    } else if (index == 1) {
        gePoint3 c;
        GetCentre(c);
        snap.type = vdSnapCentre;
        snap.pt = c.XY();
    }
}

gePoint2 vdArcSpan::GetMidArcPoint() const
{
    const gePoint2 m = gePoint2::Midpoint(m_start.XY(), m_end.XY());
    // The bulge is the ratio of sagitta to half chord: with a chord of 2 and a bulge of 0.5 the
    // middle point stands 0.5 off the chord.
    return m + (m - m_start.XY()).Perpendicular() * m_bulge;
}

double vdArcSpan::GetCentre(gePoint3& centre) const { return geArcCentreFromBulge(m_start, m_end, m_bulge, centre); }

double vdArcSpan::GetSignedRadius() const { return geRadiusFromBulge(m_start, m_end, m_bulge); }

double vdArcSpan::GetSagittaSquared() const
{
    return (GetMidArcPoint() - gePoint2::Midpoint(m_start.XY(), m_end.XY())).LengthSquared();
}

double vdArcSpan::GetSweepAngle(double* radius, gePoint2* centre) const
{
    gePoint3 c3;
    const double r = GetCentre(c3);
    if (radius)
        *radius = r;
    if (centre)
        *centre = c3.XY();
    if (r == 0.0)
        return std::numbers::pi;
    const gePoint2 c = c3.XY();
    // AngleBetween measures from the reversed first vector: passing c - a gives the angle from a - c.
    if (m_bulge > 0.0)
        return gePoint2::AngleBetween(c - m_start.XY(), m_end.XY() - c);
    // A clockwise arc is measured from its end to its start, which is the same sweep taken
    // counter-clockwise.
    return gePoint2::AngleBetween(c - m_end.XY(), m_start.XY() - c);
}

bool vdArcSpan::IsOnSweep(const gePoint2& p, const gePoint2& c) const
{
    if (!IsArc())
        return false;
    // Compares the angle from the start to p with the whole sweep, and for a clockwise arc both
    // are measured towards the start. The distance from c plays no part, so p need not lie on the
    // circle.
    if (m_bulge > 0.0)
        return gePoint2::AngleBetween(c - m_start.XY(), p - c) <= gePoint2::AngleBetween(c - m_start.XY(), m_end.XY() - c);
    if (m_bulge < 0.0)
        return gePoint2::AngleBetween(c - p, m_start.XY() - c) <= gePoint2::AngleBetween(c - m_end.XY(), m_start.XY() - c);
    return false;
}

void vdArcSpan::SetBulgeFromCentre(const gePoint2& centre, bool counterClockwise)
{
    const gePoint2 m = gePoint2::Midpoint(m_start.XY(), m_end.XY());
    // With the centre in the middle of the chord both half circles fit, and the flag chooses
    // between them.
    if (gePoint2::IsNear(m, centre, 1e-9)) {
        m_bulge = counterClockwise ? 1.0 : -1.0;
        return;
    }
    const double r = (m_start.XY() - centre).Length();
    // The middle of the shorter arc lies one radius from the centre, in the direction of the
    // chord's midpoint. For (1, 0) to (0, 1) about (0, 0) it is (0.707, 0.707), and the bulge is
    // 0.414.
    gePoint2 u = m - centre;
    u.Normalise();
    m_bulge = std::clamp(geBulgeFromMidPoint(m_start, m_end, centre + u * r), -1.0, 1.0);
}

double vdArcSpan::BulgeThroughPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p)
{
    return std::clamp(geBulgeFromMidPoint(start, end, p), -1.0, 1.0);
}

int geIntersectArcCircle(const vdArcSpan& arc, const gePoint2& c, double r, gePoint3& out1, gePoint3& out2,
                         gePoint3& arcCentre)
{
    const double arcRadius = arc.GetCentre(arcCentre);
    const gePoint2 ac = arcCentre.XY();
    double x3, y3, x4, y4;
    if (!geIntersectCircles(ac.x, ac.y, arcRadius, c.x, c.y, r, x3, y3, x4, y4))
        return 0;
    int count = 0;
    // Points off the sweep are skipped, so a single hit lands in out1 whichever of the two it was.
    // An output without a hit is not written.
    for (const gePoint2 p : {gePoint2(x3, y3), gePoint2(x4, y4)}) {
        if (!arc.IsOnSweep(p, ac))
            continue;
        (count == 0 ? out1 : out2) = gePoint3(p, arcCentre.z);
        ++count;
    }
    return count;
}
