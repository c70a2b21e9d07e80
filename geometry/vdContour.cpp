// vdContour: construction, building span by span, closing, and the archive form.
#include "geometry/vdContour.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "util/utAppServices.h"
#include "geometry/geArcMath.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdLineSpan.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdContour, CObject, 1)

vdContour::vdContour() { utCreateNilUuid(m_uuid); }

vdContour::vdContour(int id, double tolerance) : vdContour()
{
    Init(tolerance);
    // Init sets m_id to -1 through ResetIdentity, so the id has to be stored after it.
    m_id = id;
}

vdContour::vdContour(double tolerance) : vdContour() { Init(tolerance); }

vdContour::~vdContour() { DeleteSpans(); }

// The contour owns its spans. The cached values are not touched here, which is why Serialize calls
// ClearCache after it.
void vdContour::DeleteSpans()
{
    for (vdSpan* span : m_spans)
        delete span;
    m_spans.clear();
}

void vdContour::ResetIdentity()
{
    m_id = -1;
    m_groupIndex = -1;
    m_signedArea = 0.0;
    m_areaValid = false;
    m_extents.Reset();
    m_linkMark = 0;
    m_forcedOpen = false;
    utCreateNilUuid(m_uuid);
}

void vdContour::Init(double tolerance)
{
    // A tolerance of zero or less asks for the default of the job's unit system.
    if (tolerance <= 0.0)
        tolerance = GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
    m_tolerance = tolerance;
    ResetIdentity();
}

// Forgets what was derived from the spans. It belongs after a change to the span list, as in
// AddSpan, or the old area and extents would still count as valid.
void vdContour::ClearCache()
{
    m_areaValid = false;
    m_signedArea = 0.0;
    m_extents.Reset();
    m_centroid = gePoint2();
    m_snapCache.Invalidate();
}

// Copies the spans one by one and answers null when a span cannot be cloned or memory runs out;
// the unique_ptr then frees the partial copy with its spans. The copy shares the uuid, while
// m_groupIndex is not carried over.
vdContour* vdContour::Clone() const
{
    auto copy = std::make_unique<vdContour>();
    copy->m_id = m_id;
    copy->m_tolerance = m_tolerance;
    try {
        for (const vdSpan* span : m_spans) {
            vdSpan* s = span->Clone();
            if (!s)
                return nullptr;
            copy->m_spans.push_back(s);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    copy->m_areaValid = m_areaValid;
    copy->m_signedArea = m_signedArea;
    copy->m_extents = m_extents;
    copy->m_linkMark = m_linkMark;
    copy->m_centroid = m_centroid;
    copy->m_uuid = m_uuid;
    copy->m_forcedOpen = m_forcedOpen;
    return copy.release();
}

bool vdContour::IsPoint() const { return m_spans.size() == 1 && m_spans.front()->IsPoint(); }

bool vdContour::IsClosed() const
{
    // A single span counts as closed when it is a point, so a closed outline needs at least two
    // spans.
    if (m_spans.size() == 1)
        return m_spans.front()->IsPoint();
    if (m_spans.size() < 2 || m_forcedOpen)
        return false;
    // This test is far tighter than the one for joining spans: with a tolerance of 0.001 the ends
    // may be 1e-7 apart. A gap of 0.0005 therefore reads as open until Close has pulled the ends
    // together.
    return m_spans.front()->GetStart().IsNear(m_spans.back()->GetEnd(), m_tolerance * 0.0001);
}

gePoint3 vdContour::GetStartPoint() const { return m_spans.empty() ? gePoint3() : m_spans.front()->GetStart(); }

gePoint3 vdContour::GetEndPoint() const { return m_spans.empty() ? gePoint3() : m_spans.back()->GetEnd(); }

// Takes ownership of the span when it answers true; after false the caller still owns it and has
// to delete it, as AddLine, AddArc and AddBezier do. A point span can stand only alone, so nothing
// is added after one, nor one after other spans.
bool vdContour::AddSpan(vdSpan* span)
{
    if (!span)
        return false;
    if (!m_spans.empty()) {
        if (m_spans.front()->IsPoint() || span->IsPoint())
            return false;
        if (!span->GetStart().IsNear(m_spans.back()->GetEnd(), m_tolerance))
            return false;
    }
    m_spans.push_back(span);
    ClearCache();
    return true;
}

// Shares the gap between the contour's end and the new start: an end at x = 10 and a start at x =
// 10.0004 both become 10.0002. The last span is changed here, and the new span has to begin at the
// returned point. The LineTo, ArcTo and BezierTo family passes the contour's own end, so there
// nothing moves.
gePoint3 vdContour::JoinPoint(const gePoint3& start)
{
    if (m_spans.empty())
        return start;
    const gePoint3 end = m_spans.back()->GetEnd();
    const gePoint3 mid = (start + end) * 0.5;
    m_spans.back()->SetEnd(mid);
    return mid;
}

bool vdContour::AddLine(const gePoint3& start, const gePoint3& end, int kind)
{
    // A lone point is the contour's starting place and gives way to the line, provided the line
    // starts there.
    if (IsPoint()) {
        if (!start.IsNear(m_spans.front()->GetStart(), m_tolerance))
            return false;
        RemoveAllSpans();
    }
    // A line without length is not stored as a span: an empty contour becomes a point, and
    // otherwise the last span's end moves to the given end.
    if (start.IsNear(end, 1e-10)) {
        if (m_spans.empty()) {
            m_spans.push_back(new vdSpan(start));
            ClearCache();
        } else {
            m_spans.back()->SetEnd(end);
            ClearCache();
        }
        return true;
    }
    const gePoint3 from = JoinPoint(start);
    auto* span = new vdLineSpan(from, end, kind);
    if (!AddSpan(span)) {
        delete span;
        return false;
    }
    return true;
}

bool vdContour::AddLine(const gePoint2& start, const gePoint2& end, int kind)
{
    return AddLine(gePoint3(start, 0.0), gePoint3(end, 0.0), kind);
}

bool vdContour::AddArc(const gePoint3& start, const gePoint3& end, double bulge, int kind)
{
    // ArcTo gets past this test because TakeCurrentEnd has removed the lone point by then.
    if (IsPoint())
        return false;
    const gePoint3 from = JoinPoint(start);
    // The vdArcSpan constructor would clamp such a bulge to a half circle. A three-quarter circle
    // has the bulge tan(67.5 degrees) = 2.414 and becomes two arcs of 135 degrees, each with the
    // bulge tan(33.75 degrees) = 0.668.
    if (std::fabs(bulge) > 1.0) {
        // More than a half circle: two arcs through the middle point, about the same centre.
        const gePoint3 mid = geArcMidPoint(from, end, bulge);
        if (mid.IsUnset())
            return false;
        gePoint3 centre;
        const double radius = geArcCentreFromBulge(from, end, bulge, centre);
        if (radius == 0.0)
            return AddLine(from, end, vdKindLine);
        // The sign of the radius carries the direction of turning to geBulgeFromCentre.
        const double r = bulge > 0.0 ? radius : -radius;
        const double b1 = geBulgeFromCentre(from, mid, r, centre.XY());
        const double b2 = geBulgeFromCentre(mid, end, r, centre.XY());
        // Half of the arc has to turn less than the whole, so a larger bulge means that the split
        // did not work out and nothing is added.
        if (std::fabs(b1) > std::fabs(bulge) || std::fabs(b2) > std::fabs(bulge))
            return false;
        const bool first = AddArc(from, mid, b1, kind);
        return AddArc(mid, end, b2, kind) && first;
    }
    auto* span = new vdArcSpan(from, end, bulge, kind);
    if (!AddSpan(span)) {
        delete span;
        return false;
    }
    return true;
}

bool vdContour::AddArc(const gePoint2& start, const gePoint2& end, double bulge, int kind)
{
    return AddArc(gePoint3(start, 0.0), gePoint3(end, 0.0), bulge, kind);
}

bool vdContour::AddBezier(const gePoint3& start, const gePoint3& end, const gePoint2& c1, const gePoint2& c2)
{
    // A curve whose ends coincide adds no span and still counts as success.
    if (start.IsNear(end, 1e-21))
        return true;
    // As in AddLine, a lone point is replaced by the curve that starts at it.
    if (!m_spans.empty() && m_spans.front()->IsPoint()) {
        if (m_spans.size() != 1 || !ContinuesAt(start))
            return false;
        RemoveAllSpans();
    }
    const gePoint3 from = JoinPoint(start);
    auto* span = new vdBezierSpan(from, end, c1, c2);
    if (!AddSpan(span)) {
        delete span;
        return false;
    }
    return true;
}

bool vdContour::AddBezier(const gePoint2& start, const gePoint2& end, const gePoint2& c1, const gePoint2& c2)
{
    return AddBezier(gePoint3(start, 0.0), gePoint3(end, 0.0), c1, c2);
}

namespace {
// The start a continuing span takes; a lone point span goes first.
bool TakeCurrentEnd(vdContour& c, gePoint3& start)
{
    if (c.IsEmpty())
        return false;
    // The end is read before the point span is removed, because it comes from that span.
    start = c.GetEndPoint();
    if (c.IsPoint())
        c.RemoveAllSpans();
    return true;
}
}  // namespace

bool vdContour::LineTo(double x, double y)
{
    if (IsEmpty())
        return false;
    // The line stays at the height of the current end.
    return LineTo(gePoint3(x, y, GetEndPoint().z), vdKindLine);
}

bool vdContour::LineTo(const gePoint3& end, int kind)
{
    gePoint3 start;
    // The && also keeps the order: start has to be filled before AddLine reads it.
    return TakeCurrentEnd(*this, start) && AddLine(start, end, kind);
}

bool vdContour::ArcTo(const gePoint3& end, double bulge, int kind)
{
    gePoint3 start;
    return TakeCurrentEnd(*this, start) && AddArc(start, end, bulge, kind);
}

bool vdContour::BezierTo(const gePoint3& end, const gePoint2& c1, const gePoint2& c2)
{
    gePoint3 start;
    return TakeCurrentEnd(*this, start) && AddBezier(start, end, c1, c2);
}

bool vdContour::ArcToByCentre(const gePoint2& end, const gePoint2& centre, bool counterClockwise)
{
    if (IsEmpty())
        return false;
    const gePoint3 from = GetEndPoint();
    const double r = (from.XY() - centre).Length();
    // The bulge is left unclamped so that an arc of more than a half circle reaches the two-arc
    // path of AddArc. The radius is measured from the contour's own end, and its sign gives the
    // direction.
    const double bulge = geBulgeFromCentreUnclamped(from, gePoint3(end, 0.0), counterClockwise ? r : -r, centre);
    return ArcTo(gePoint3(end, 0.0), bulge, vdKindArc);
}

// Closes a gap no wider than tol by moving both ends; it adds no span to bridge a wider one. A tol
// of zero or less means the contour's own tolerance.
bool vdContour::Close(double tol)
{
    if (m_spans.size() < 2)
        return false;
    if (tol <= 0.0)
        tol = m_tolerance;
    vdSpan* first = m_spans.front();
    vdSpan* last = m_spans.back();
    if (!first->GetStart().IsNear(last->GetEnd(), tol))
        return false;
    // Both ends take the very same point, so the tight test in IsClosed is met; clearing
    // m_forcedOpen lets that test count again.
    const gePoint3 mid = (first->GetStart() + last->GetEnd()) * 0.5;
    first->SetStart(mid);
    last->SetEnd(mid);
    m_forcedOpen = false;
    return true;
}

vdContour* vdContour::CreateCircle(double cx, double cy, double radius, double tolerance, double z)
{
    const double r = std::fabs(radius);
    // A radius that is not a number gets past these comparisons and is caught by the finite test
    // further down.
    if (r < 1e-11 || r > 99999999.0)
        return nullptr;
    auto c = std::make_unique<vdContour>(0, tolerance);
    const gePoint3 top(cx, cy + r, z), right(cx + r, cy, z), bottom(cx, cy - r, z), left(cx - r, cy, z);
    constexpr double b = 0.41421356237309515;  // tan 22.5 degrees: a quarter circle
    const gePoint3 ccw[5] = {top, left, bottom, right, top};
    const gePoint3 cw[5] = {top, right, bottom, left, top};
    // The sign of the radius chooses the direction: positive runs counter-clockwise, negative
    // clockwise, both from the top point. The bulge has to take the same sign below, or the arcs
    // would bend inwards.
    const gePoint3* pts = radius > 0.0 ? ccw : cw;
    // The four arcs are made in place, each from the end of the one before. AddArc would join
    // them at the same points (halfway between a point and itself), and refuses them only where
    // that halfway point is not the point (a coordinate not finite, or too large to double) or the
    // tolerance too small to square: so here.
    for (const double v : {cx - r, cx + r, cy - r, cy + r, z})
        if (!std::isfinite(v + v))
            return nullptr;
    // A tolerance of 1e-200 squares to zero and is refused; the negated form also refuses one that
    // is not a number.
    if (!(c->m_tolerance * c->m_tolerance > 0.0))
        return nullptr;
    for (int i = 0; i < 4; ++i) {
        auto arc = std::make_unique<vdArcSpan>(pts[i], pts[i + 1], radius > 0.0 ? b : -b, vdKindArc);
        // The unique_ptr lets go only after push_back has succeeded, so an exception there does
        // not lose the arc.
        c->m_spans.push_back(arc.get());
        arc.release();
    }
    c->ClearCache();
    return c.release();
}

bool vdContour::AddLine(const gePoint3& start, const gePoint3& end) { return AddLine(start, end, vdKindLine); }

bool vdContour::AddArc(const gePoint3& start, const gePoint3& end, double bulge, double)
{
    // The last argument is ignored. The cast to int picks the overload that takes a kind; a double
    // in its place would call this function again.
    return AddArc(start, end, bulge, static_cast<int>(vdKindArc));
}

// An empty contour can continue at any point that is set.
bool vdContour::ContinuesAt(const gePoint3& point)
{
    if (point.IsUnset())
        return false;
    if (m_spans.empty())
        return true;
    return m_spans.back()->GetEnd().IsNear(point, m_tolerance);
}

// Places the starting point of an empty contour. One that has spans is not moved: the answer then
// tells whether its end already lies at the point.
bool vdContour::MoveTo(const gePoint3& point)
{
    if (m_spans.empty()) {
        m_spans.push_back(new vdSpan(point));
        ClearCache();
        return true;
    }
    return m_spans.back()->GetEnd().IsNear(point, m_tolerance);
}

// Brings a tolerance read from an archive into a usable range: zero, negative or not finite
// becomes 0.001, and the rest is limited to 1e-7 up to 1e4, so 1e-9 becomes 1e-7. The negated
// comparison catches a value that is not a number.
double vdContour::StoredTolerance(double tolerance)
{
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return 0.001;
    return std::clamp(tolerance, 1e-7, 1e4);
}

// Writes version 3 and also reads older ones, in which the uuid (from version 2) and the group
// index (from version 3) are absent. Reading and writing have to keep the same order of fields.
// Loading gathers everything in locals and changes the contour at the end, so an exception on the
// way leaves it as it was.
void vdContour::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(3) << m_id << m_tolerance << m_areaValid << m_signedArea << m_forcedOpen
           << static_cast<int32_t>(m_spans.size());
        for (const vdSpan* span : m_spans)
            ar.WriteOwnedObject(span);
        uint8_t uuid[16];
        utUuidToBytes(m_uuid, uuid);
        ar.Write(uuid, 16);
        ar << m_groupIndex;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 3)
        throw PersistError(L"vdContour::Serialize - wrong version");
    int32_t id = -1, count = 0;
    double tolerance = 0.0, area = 0.0;
    bool areaValid = false, forcedOpen = false;
    ar >> id >> tolerance >> areaValid >> area >> forcedOpen >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative span count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);  // every span takes at least its 2-byte tag
    // The spans go straight into a list of their own (each node beside its span, nothing made to
    // be thrown away), which the contour takes whole once everything is read.
    struct OwnedSpans {
        vdSpanList list;
        ~OwnedSpans()
        {
            for (vdSpan* span : list)
                delete span;
        }
    } spans;
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* span = static_cast<vdSpan*>(ar.ReadObject(RUNTIME_CLASS(vdSpan), &created));
        // Null entries are passed over, so the list can end up shorter than count.
        if (!span)
            continue;
        // A back-reference names a span some other contour already owns; taking it too would delete
        // it twice.
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "span already owned");
        // Holds the span while push_back may throw; afterwards the list's destructor is
        // responsible for it.
        std::unique_ptr<vdSpan> owned(span);
        spans.list.push_back(span);
        owned.release();
    }
    UUID uuid;
    // These defaults stand for older versions: a nil uuid and the group index -1.
    utCreateNilUuid(uuid);
    int32_t groupIndex = -1;
    if (version >= 2) {
        uint8_t bytes[16];
        ar.ReadExact(bytes, 16);
        utUuidFromBytes(uuid, bytes);
    }
    if (version >= 3)
        ar >> groupIndex;

    DeleteSpans();
    // The swap leaves the local list empty, so its destructor deletes nothing that the contour now
    // owns.
    m_spans.swap(spans.list);
    // ClearCache has to run before the stored area is set, because it resets m_areaValid and
    // m_signedArea.
    ClearCache();
    m_id = id;
    m_tolerance = StoredTolerance(tolerance);
    // A stored area that is not finite is dropped and marked as not valid.
    m_areaValid = areaValid && std::isfinite(area);
    m_signedArea = m_areaValid ? area : 0.0;
    m_forcedOpen = forcedOpen;
    m_uuid = uuid;
    m_groupIndex = groupIndex;
}
