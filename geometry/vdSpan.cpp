/*
 * Holds what spans have in common: a kind, two end points, their storage and the plain edits of
 * them. Where a span needs real geometry, the versions here answer a neutral value or false, and
 * derived classes supply the shape. Lengths and point lists are not computed per shape: they pass
 * a callback and a context pointer to Flatten and gather the points it reports, so a class that
 * flattens properly gets them as well.
 */
#include "geometry/vdSpan.h"

#include <cmath>

#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdSpan, CObject, 1)

vdSpan::vdSpan(const gePoint3& start, const gePoint3& end, int kind) : m_kind(kind), m_start(start), m_end(end) {}

vdSpan::vdSpan(const gePoint3& point) : m_kind(vdKindPoint), m_start(point), m_end(point) {}

// Only the low byte decides, so flags above it do not matter: 0x10B is tested as 11 and is an arc.
// Kinds 5, 6 and those from 16 up are neither arc nor line.
bool vdSpan::IsArcKind(int kind)
{
    kind &= 0xFF;
    return kind == 0 || kind == 11 || kind == 12 || kind == 13;
}

bool vdSpan::IsLineKind(int kind)
{
    kind &= 0xFF;
    return (kind >= 1 && kind <= 4) || (kind >= 7 && kind <= 10) || kind == 14 || kind == 15;
}

void vdSpan::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_kind << m_start.x << m_start.y << m_start.z << m_end.x << m_end.y << m_end.z;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version == 1)
        throw PersistError(L"vdSpan::Serialize - unsupported version");
    if (version > 2)
        throw PersistError(L"vdSpan::Serialize - wrong version");
    // Versions 0 and below were written by early builds in the version 2 form.
    int32_t kind = 0;
    gePoint3 start, end;
    ar >> kind >> start.x >> start.y >> start.z >> end.x >> end.y >> end.z;
    // The kind is checked before any member is assigned, so a mismatch leaves the span as it was.
    // The finite check reads the members and therefore has to follow the assignment.
    if (!FitsKind(kind))
        throw PersistError(L"vdSpan::Serialize - the span's kind does not fit its class");
    m_kind = kind;
    m_start = start;
    m_end = end;
    if (!HasFiniteEnds())
        throw PersistError(L"vdSpan::Serialize - a coordinate is not a finite number");
}

bool vdSpan::HasFiniteEnds() const
{
    return std::isfinite(m_start.x) && std::isfinite(m_start.y) && std::isfinite(m_start.z) && std::isfinite(m_end.x)
           && std::isfinite(m_end.y) && std::isfinite(m_end.z);
}

// Copies a bare point only; any other kind gets null here, since a plain vdSpan could not carry
// its shape.
vdSpan* vdSpan::Clone() const
{
    if (GetKind() != vdKindPoint)
        return nullptr;
    return new vdSpan(m_start);
}

bool vdSpan::SplitAt(double, vdSpan*& first, vdSpan*& second) const
{
    // Both outputs are cleared even though the split is refused, so the caller is not left with
    // stale pointers.
    first = second = nullptr;
    return false;
}

bool vdSpan::Flatten(vdFlattenCallback, void*, bool, double) const { return false; }

bool vdSpan::Reverse()
{
    std::swap(m_start, m_end);
    return true;
}

namespace {
struct LengthSum {
    double length = 0.0;
    gePoint2 previous;
    bool started = false;
};

bool AddLength(const gePoint3& p, int, const vdSpan*, int, void* user)
{
    auto* sum = static_cast<LengthSum*>(user);
    // The first point has no predecessor and only sets previous; each later one adds the step from
    // the point before it.
    if (sum->started)
        sum->length += (p.XY() - sum->previous).Length();
    sum->previous = p.XY();
    sum->started = true;
    return true;
}
}  // namespace

// Measures in the XY plane by summing the flattened chords, so z does not count: points (0,0,0)
// and (3,4,12) give 5. A tolerance of 0 or less becomes 0.01, and a failed flattening answers 0
// instead of a partial sum.
double vdSpan::GetLength(double tol) const
{
    if (GetKind() == vdKindPoint)
        return 0.0;
    LengthSum sum;
    if (!Flatten(AddLength, &sum, false, tol > 0.0 ? tol : 0.01))
        return 0.0;
    return sum.length;
}

bool vdSpan::Transform(const geMatrix4& m)
{
    m_start = m.TransformPoint(m_start, false);
    m_end = m.TransformPoint(m_end, false);
    return true;
}

bool vdSpan::TransformXY(const geMatrix3& m)
{
    // The matrix acts on the plane only, so each end keeps its own z.
    m_start = gePoint3(m.TransformXY(m_start.XY()), m_start.z);
    m_end = gePoint3(m.TransformXY(m_end.XY()), m_end.z);
    return true;
}

// Answers geUnset in place of a distance and leaves both output pointers unwritten, so callers
// must test for it before comparing.
double vdSpan::GetClosestPoint(const gePoint2&, double*, gePoint2*, double) const { return geUnset; }

gePoint2 vdSpan::PointAt(double, double) const { return {}; }

void vdSpan::SetStartXY(const gePoint2& p)
{
    m_start.x = p.x;
    m_start.y = p.y;
}

void vdSpan::SetStart(const gePoint3& p) { m_start = p; }

void vdSpan::SetEndXY(const gePoint2& p)
{
    m_end.x = p.x;
    m_end.y = p.y;
}

void vdSpan::SetEnd(const gePoint3& p) { m_end = p; }

int vdSpan::GetControlPointCount() const { return 0; }

gePoint2 vdSpan::GetControlPoint(int) const { return {}; }

bool vdSpan::SetControlPoint(int, const gePoint2&) { return false; }

bool vdSpan::IsBezier() const { return false; }

gePoint2 vdSpan::GetStartDirection(bool) const { return {}; }

gePoint2 vdSpan::GetEndDirection(bool) const { return {}; }

int vdSpan::GetSnapPointCount() const { return 1; }

// The index is ignored because the count above is 1; the middle is the point at parameter 0.5.
void vdSpan::GetSnapPoint(int, double tol, vdSnapPoint& snap) const
{
    snap.type = vdSnapMiddle;
    snap.pt = PointAt(0.5, tol);
}

double vdSpan::GetChordLength() const { return (m_end - m_start).Length(); }

namespace {
template <typename Point>
struct PointCollector {
    std::vector<Point>* points;
    bool includeFirst;
    int added = 0;
};

template <typename Point>
bool CollectPoint(const gePoint3& p, int code, const vdSpan*, int, void* user)
{
    auto* c = static_cast<PointCollector<Point>*>(user);
    // Skipping the first point lets spans be chained without doubling the joint: three reported
    // points then add two.
    if (code == vdFlattenFirst && !c->includeFirst)
        return true;
    if constexpr (std::is_same_v<Point, gePoint2>)
        c->points->push_back(p.XY());
    else
        c->points->push_back(p);
    ++c->added;
    return true;
}
}  // namespace

// Points are appended to what the array already holds, and the answer counts this call's additions
// alone. Flatten's own result is not passed on, so a span that reports nothing shows as 0.
int vdSpan::FlattenToPoints(std::vector<gePoint2>& points, double tol, bool includeFirst) const
{
    PointCollector<gePoint2> c{&points, includeFirst};
    Flatten(CollectPoint<gePoint2>, &c, false, tol);
    return c.added;
}

int vdSpan::FlattenToPoints(std::vector<gePoint3>& points, double tol, bool includeFirst) const
{
    PointCollector<gePoint3> c{&points, includeFirst};
    Flatten(CollectPoint<gePoint3>, &c, false, tol);
    return c.added;
}

gePoint2 vdSpan::ChordDirection(bool normalise) const
{
    gePoint2 d = m_end.XY() - m_start.XY();
    // The limit applies to the squared length, so ends closer than about 3.2e-10 in XY count as
    // coincident and get the unit X direction, which also keeps Normalise away from a near-zero
    // vector. Otherwise (3,4) comes back as it is, or as (0.6,0.8) when normalised.
    if (d.LengthSquared() < 1e-19)
        return {1.0, 0.0};
    if (normalise)
        d.Normalise();
    return d;
}

bool vdSpan::FlattenEnds(vdFlattenCallback callback, void* userData, int kind) const
{
    // The && stops at the start point when the callback answers false, so the end is then not
    // reported.
    return callback(m_start, vdFlattenFirst, this, kind, userData) &&
           callback(m_end, vdFlattenLast, this, kind, userData);
}
