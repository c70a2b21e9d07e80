/*
 * Keeps a 2D contour of lines, arcs and Bezier curves in one flat byte block: a header, then
 * fixed-size records closed by an end record. A record stores only its start, so span i ends at
 * the start of record i + 1. The factories for points and contours size the block once through
 * CreateEmpty and then fill it with the record setters, whereas FromBytes checks a given block and
 * copies it. Flatten reports the spans as points to a callback, and CreateFlattened,
 * FlattenToPoints and GetFlattener are built on it.
 */
#include "geometry/geSpanProfile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "geometry/geArcMath.h"
#include "geometry/geBezier2.h"
#include "geometry/geUnset.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"

// The block is copied to and from files as it lies in memory.
static_assert(std::endian::native == std::endian::little, "span profile blocks are little-endian");

namespace {
// Header fields.
constexpr size_t kSizeAt = 0, kFlagsAt = 4, kUuidAt = 8, kCountAt = 24, kZAt = 32, kCache1At = 40, kCache2At = 48,
                 kExtentsAt = 56, kCache3At = 88, kReservedAt = 96;
// Record fields.
constexpr size_t kStartAt = 0, kBulgeAt = 16, kMiddleAt = 24, kControl1At = 16, kControl2At = 32, kTypeAt = 48;

// The number of points a record adds to the running index of FindPoint: its start, plus an arc's
// middle or a Bezier's two controls. A closed end adds none, because its point repeats the
// profile's start.
int PointCount(int type)
{
    switch (type) {
    case geRecordLine:
    case geRecordOpenEnd:
        return 1;
    case geRecordArc:
        return 2;
    case geRecordBezier:
        return 3;
    default:
        return 0;
    }
}

// Flattens one Bezier span by recursive halving and carries what stays the same for all pieces.
// limit is the squared tolerance, and end is the span's end point, by which the last piece is
// recognised.
struct BezierPieces {
    geSpanProfile::FlattenCallback callback;
    void* userData;
    int record;
    double limit;
    gePoint2 end;

    bool Piece(const geBezier2& piece, int depth)
    {
        ++depth;
        // Only the end of a piece is reported, since its start was already sent as the end of the
        // piece before or by FlattenRecord. The depth limit ends the recursion even for a curve
        // that never becomes flat enough.
        if (depth > geMaxBezierDepth || piece.Flatness(limit) < limit)
            return callback(piece.p3, piece.p3 == end ? 2 : 1, record, 0, userData);
        geBezier2 left, right;
        piece.Split(left, right);
        // Left goes before right so that the points come in curve order; the && drops all
        // remaining pieces once the callback returns false.
        return Piece(left, depth) && Piece(right, depth);
    }
};
}  // namespace

// Copies the bytes out instead of casting the pointer, so the offset needs no alignment. A field
// that does not fit in the block reads as zero.
template <typename T> T geSpanProfile::Get(size_t offset) const
{
    T value{};
    if (offset + sizeof(T) <= m_block.size())
        std::memcpy(&value, m_block.data() + offset, sizeof(T));
    return value;
}

// The counterpart of Get: a value that would not fit in the block is dropped without notice, and
// the block never grows.
template <typename T> void geSpanProfile::Put(size_t offset, T value)
{
    if (offset + sizeof(T) <= m_block.size())
        std::memcpy(m_block.data() + offset, &value, sizeof(T));
}

void geSpanProfile::PutPoint(size_t offset, const gePoint2& p)
{
    Put(offset, p.x);
    Put(offset + 8, p.y);
}

gePoint2 geSpanProfile::GetPoint(size_t offset) const { return {Get<double>(offset), Get<double>(offset + 8)}; }

// Sizes the block for the spans, the end record at index count and one further record, all zeroed.
// Each allocation gets a new UUID. The size and count fields must agree in just this way for
// FromBytes to accept the block later.
void geSpanProfile::Allocate(int count)
{
    const size_t size = kHeaderSize + static_cast<size_t>(count + 2) * kRecordSize;
    m_block.assign(size, 0);
    Put(kSizeAt, static_cast<int32_t>(size));
    Put(kFlagsAt, int32_t(1));
    UUID uuid;
    utCreateUuid(uuid);
    uint8_t bytes[16];
    utUuidToBytes(uuid, bytes);
    std::memcpy(m_block.data() + kUuidAt, bytes, 16);
    Put(kCountAt, static_cast<int32_t>(count));
    Put(kReservedAt, int32_t(0));
    ResetCaches();
}

// Marks the cached header values as not computed. Scale calls this too, because extents or other
// values from before would no longer match the geometry.
void geSpanProfile::ResetCaches()
{
    Put(kCache1At, geUnset);
    Put(kCache2At, geUnset);
    for (size_t i = 0; i < 4; ++i)
        Put(kExtentsAt + 8 * i, geUnset);
    Put(kCache3At, geUnset);
}

// Only the first start point, the Z and the end type are set here; the span records stay zeroed
// until the caller fills them. With count 0 the start and the end are the same record.
std::unique_ptr<geSpanProfile> geSpanProfile::CreateEmpty(int count, double x, double y, double z)
{
    if (count < 0)
        return nullptr;
    std::unique_ptr<geSpanProfile> profile(new geSpanProfile);
    profile->Allocate(count);
    profile->Put(kZAt, z);
    profile->PutPoint(profile->RecordOffset(0) + kStartAt, {x, y});
    // Until the caller says otherwise the profile ends open.
    profile->Put(profile->RecordOffset(count) + kTypeAt, int32_t(geRecordOpenEnd));
    return profile;
}

std::unique_ptr<geSpanProfile> geSpanProfile::CreateFromPolyline(const std::vector<gePoint2>& points)
{
    if (points.size() < 2)
        return nullptr;
    // Four points give three spans: line records 0 to 2 start at points 0 to 2, and the end record
    // 3 holds the last point.
    const int count = static_cast<int>(points.size()) - 1;
    auto profile = CreateEmpty(count, points[0].x, points[0].y, 0.0);
    for (int i = 0; i < count; ++i)
        profile->SetLineRecord(i, points[i]);
    const bool closed = gePoint2::IsNear(points.front(), points.back(), 1e-8);
    profile->SetEndRecord(closed ? geRecordClosedEnd : geRecordOpenEnd, points.back());
    return profile;
}

// Copies a contour span by span. A null or empty contour, or one that is a single point, gives
// nullptr.
std::unique_ptr<geSpanProfile> geSpanProfile::CreateFromContour(const vdContour* contour)
{
    if (!contour || contour->IsEmpty() || contour->IsPoint())
        return nullptr;
    const gePoint3 start = contour->GetStartPoint();
    auto profile = CreateEmpty(contour->GetSpanCount(), start.x, start.y, start.z);
    int i = 0;
    for (const vdSpan* span : contour->GetSpans()) {
        // The kind and the actual type must both say arc before the bulge is read. A span that is
        // neither arc nor Bezier is stored as a straight line from its start.
        const auto* arc = dynamic_cast<const vdArcSpan*>(span);
        if (span->GetKind() == vdKindArc && arc)
            profile->SetArcRecord(i, span->GetStartXY(), arc->GetBulge());
        else if (span->GetKind() == vdKindBezier && span->IsBezier())
            profile->SetBezierRecord(i, span->GetStartXY(), span->GetControlPoint(0), span->GetControlPoint(1));
        else
            profile->SetLineRecord(i, span->GetStartXY());
        ++i;
    }
    profile->SetEndRecord(contour->IsClosed() ? geRecordClosedEnd : geRecordOpenEnd, contour->GetEndPoint().XY());
    return profile;
}

std::unique_ptr<geSpanProfile> geSpanProfile::FromBytes(const uint8_t* data, size_t size)
{
    // The smallest valid block has count 0: the header and two records. This also keeps the
    // unsigned subtractions below from wrapping.
    if (!data || size < static_cast<size_t>(kHeaderSize + 2 * kRecordSize))
        return nullptr;
    int32_t sizeField = 0, count = 0;
    std::memcpy(&sizeField, data + kSizeAt, 4);
    std::memcpy(&count, data + kCountAt, 4);
    // The sign tests come before the casts to size_t, where a negative value would turn into a
    // huge one. The count must match the size exactly: 3 spans need the header and 5 whole
    // records.
    if (count < 0 || sizeField < 0 || static_cast<size_t>(sizeField) != size
        || static_cast<size_t>(count) != (size - kHeaderSize) / kRecordSize - 2
        || (size - kHeaderSize) % kRecordSize != 0 || count > kMaxStoredSpans)
        return nullptr;
    // Every record must be of a known type and the profile must end with an end record, or the
    // walks over the records would run past it.
    for (int i = 0; i <= count; ++i) {
        int32_t flags = 0;
        std::memcpy(&flags, data + kHeaderSize + static_cast<size_t>(i) * kRecordSize + kTypeAt, 4);
        // The type sits in the low four bits, masked as in GetRecordType; the other bits are
        // ignored.
        const int type = flags & 0xF;
        if (type > geRecordClosedEnd || (i == count && type != geRecordOpenEnd && type != geRecordClosedEnd))
            return nullptr;
    }
    std::unique_ptr<geSpanProfile> profile(new geSpanProfile);
    profile->m_block.assign(data, data + size);
    // Every record a span or, the last, an end; every coordinate finite.
    auto finite = [](const gePoint2& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!std::isfinite(profile->GetZ()))
        return nullptr;
    for (int record = 0; record <= count; ++record) {
        const int type = profile->GetRecordType(record);
        // An open end has a point count of 1, so the count alone would let it pass as a span; it
        // is excluded by name. Closed ends and unknown types fail by their count of 0.
        const bool fits = record < count ? PointCount(type) > 0 && type != geRecordOpenEnd
                                         : type == geRecordOpenEnd || type == geRecordClosedEnd;
        // The getters look at the type first, so bulge and control bytes that a record's type does
        // not use are not tested.
        if (!fits || !finite(profile->GetRecordStart(record)) || !std::isfinite(profile->GetRecordBulge(record))
            || !finite(profile->GetRecordControl(record, 0)) || !finite(profile->GetRecordControl(record, 1)))
            return nullptr;
    }
    return profile;
}

// Copies the bytes as they are, so the clone keeps the UUID and the cached values. The length is
// the smaller of the size field and the real block, with a negative field taken as 0.
std::unique_ptr<geSpanProfile> geSpanProfile::Clone() const
{
    std::unique_ptr<geSpanProfile> copy(new geSpanProfile);
    const size_t size = std::min(m_block.size(), static_cast<size_t>(std::max(GetSize(), 0)));
    copy->m_block.assign(m_block.begin(), m_block.begin() + static_cast<std::ptrdiff_t>(size));
    return copy;
}

int32_t geSpanProfile::GetSize() const { return Get<int32_t>(kSizeAt); }

int32_t geSpanProfile::GetFlags() const { return Get<int32_t>(kFlagsAt); }

int geSpanProfile::GetCount() const { return Get<int32_t>(kCountAt); }

UUID geSpanProfile::GetUuid() const
{
    UUID uuid{};
    if (m_block.size() >= kUuidAt + 16)
        utUuidFromBytes(uuid, m_block.data() + kUuidAt);
    return uuid;
}

double geSpanProfile::GetZ() const { return Get<double>(kZAt); }

bool geSpanProfile::HasBezier() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetRecordType(i) == geRecordBezier)
            return true;
    return false;
}

// Index count is valid and names the end record; anything outside gives -1, which matches no
// record type. The bulge and control getters rely on this for their own range check.
int geSpanProfile::GetRecordType(int record) const
{
    if (record < 0 || record > GetCount())
        return -1;
    return Get<int32_t>(RecordOffset(record) + kTypeAt) & 0xF;
}

gePoint2 geSpanProfile::GetRecordStart(int record) const
{
    if (record < 0 || record > GetCount())
        return {};
    return GetPoint(RecordOffset(record) + kStartAt);
}

// The type test is essential: the bulge shares offset 16 with a Bezier's first control point, so
// the same bytes mean something else in another record.
double geSpanProfile::GetRecordBulge(int record) const
{
    if (GetRecordType(record) != geRecordArc)
        return 0.0;
    return Get<double>(RecordOffset(record) + kBulgeAt);
}

// Index 0 and 1 are the two inner control points. The curve's outer ones are this record's start
// and the next record's start.
gePoint2 geSpanProfile::GetRecordControl(int record, int index) const
{
    if (GetRecordType(record) != geRecordBezier || index < 0 || index > 1)
        return {};
    return GetPoint(RecordOffset(record) + (index == 0 ? kControl1At : kControl2At));
}

// The setters for spans refuse index count, so the end record can be changed only through
// SetEndRecord or SetStartPoint.
void geSpanProfile::SetLineRecord(int record, const gePoint2& start)
{
    if (record < 0 || record >= GetCount())
        return;
    PutPoint(RecordOffset(record) + kStartAt, start);
    Put(RecordOffset(record) + kTypeAt, int32_t(geRecordLine));
}

// Stores start and bulge only; the middle point is worked out by GetRecordPoint when asked for,
// from the start of the next record as well.
void geSpanProfile::SetArcRecord(int record, const gePoint2& start, double bulge)
{
    if (record < 0 || record >= GetCount())
        return;
    PutPoint(RecordOffset(record) + kStartAt, start);
    Put(RecordOffset(record) + kBulgeAt, bulge);
    Put(RecordOffset(record) + kTypeAt, int32_t(geRecordArc));
}

void geSpanProfile::SetBezierRecord(int record, const gePoint2& start, const gePoint2& c1, const gePoint2& c2)
{
    if (record < 0 || record >= GetCount())
        return;
    PutPoint(RecordOffset(record) + kStartAt, start);
    PutPoint(RecordOffset(record) + kControl1At, c1);
    PutPoint(RecordOffset(record) + kControl2At, c2);
    Put(RecordOffset(record) + kTypeAt, int32_t(geRecordBezier));
}

// The point is also the end of the last span. Any type other than a closed end is stored as an
// open one.
void geSpanProfile::SetEndRecord(int type, const gePoint2& point)
{
    const size_t at = RecordOffset(GetCount());
    PutPoint(at + kStartAt, point);
    Put(at + kTypeAt, static_cast<int32_t>(type == geRecordClosedEnd ? geRecordClosedEnd : geRecordOpenEnd));
}

// Places the single point of a profile without spans, and only while its x is still unset. Once a
// real x is stored, further calls return false.
bool geSpanProfile::SetStartPoint(double x, double y)
{
    if (GetCount() != 0)
        return false;
    const int type = GetRecordType(0);
    if ((type != geRecordOpenEnd && type != geRecordClosedEnd) || GetRecordStart(0).x != geUnset)
        return false;
    PutPoint(RecordOffset(0) + kStartAt, {x, y});
    return true;
}

// Translates a running point index into a record and a position within it. For a line, an arc and
// a Bezier the counts are 1, 2 and 3, so index 4 gives record 2 with subIndex 1, its first control
// point. On failure subIndex is left as it was.
int geSpanProfile::FindPoint(int index, int& subIndex) const
{
    if (index < 0)
        return -1;
    int first = 0;
    for (int record = 0; record <= GetCount(); ++record) {
        const int n = PointCount(GetRecordType(record));
        if (index < first + n) {
            subIndex = index - first;
            return record;
        }
        first += n;
    }
    return -1;
}

gePoint2 geSpanProfile::GetRecordPoint(int record, int subIndex)
{
    const int type = GetRecordType(record);
    if (subIndex < 0 || subIndex >= PointCount(type))
        return {};
    if (subIndex == 0)
        return GetRecordStart(record);
    // Position 0 was the start, so positions 1 and 2 map to controls 0 and 1.
    if (type == geRecordBezier)
        return GetRecordControl(record, subIndex - 1);
    // The arc's middle point: a cache in the record, recomputed whenever it is asked for.
    const gePoint3 s(GetRecordStart(record), 0.0), e(GetRecordStart(record + 1), 0.0);
    const gePoint3 mid = geArcMidPoint(s, e, GetRecordBulge(record));
    // When no arc middle can be found, the middle of the chord stands in, so the caller still gets
    // a usable point.
    const gePoint2 m = mid.IsUnset() ? gePoint2::Midpoint(s.XY(), e.XY()) : mid.XY();
    PutPoint(RecordOffset(record) + kMiddleAt, m);
    return m;
}

// Scales about the origin, in place. Bulges stay as they are: they depend only on the included
// angle, which scaling does not change.
void geSpanProfile::Scale(double factor)
{
    const int count = GetCount();
    for (int record = 0; record <= count; ++record) {
        const size_t at = RecordOffset(record);
        PutPoint(at + kStartAt, GetPoint(at + kStartAt) * factor);
        const int type = GetRecordType(record);
        if (type == geRecordArc) {
            PutPoint(at + kMiddleAt, GetPoint(at + kMiddleAt) * factor);
        } else if (type == geRecordBezier) {
            PutPoint(at + kControl1At, GetPoint(at + kControl1At) * factor);
            PutPoint(at + kControl2At, GetPoint(at + kControl2At) * factor);
        }
    }
    ResetCaches();
}

// Compares the spans only: UUID, Z and the end type play no part, so an open and a closed profile
// with the same spans are equal. Points must be strictly nearer than tol, so with tol = 0 two
// separate profiles that have spans never match.
bool geSpanProfile::IsEqual(const geSpanProfile* other, double tol) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    const int count = GetCount();
    if (count != other->GetCount())
        return false;
    for (int i = 0; i < count; ++i) {
        const int type = GetRecordType(i);
        if (type != other->GetRecordType(i)
            || !gePoint2::IsNear(GetRecordStart(i), other->GetRecordStart(i), tol)
            || !gePoint2::IsNear(GetRecordStart(i + 1), other->GetRecordStart(i + 1), tol))
            return false;
        if (type == geRecordArc && std::fabs(GetRecordBulge(i) - other->GetRecordBulge(i)) > tol)
            return false;
        if (type == geRecordBezier
            && (!gePoint2::IsNear(GetRecordControl(i, 0), other->GetRecordControl(i, 0), tol)
                || !gePoint2::IsNear(GetRecordControl(i, 1), other->GetRecordControl(i, 1), tol)))
            return false;
    }
    return true;
}

// Sends one span to the callback as points with a code: 0 for the start, 1 for a point in between,
// 2 for the end. The fourth argument is 1 only for an arc passed on by its two ends. A false from
// the callback stops the walk and is returned.
bool geSpanProfile::FlattenRecord(int record, FlattenCallback callback, void* userData, double tol,
                                  bool arcsEndsOnly) const
{
    const gePoint2 s = GetRecordStart(record);
    const gePoint2 e = GetRecordStart(record + 1);
    switch (GetRecordType(record)) {
    case geRecordLine:
        return callback(s, 0, record, 0, userData) && callback(e, 2, record, 0, userData);
    case geRecordArc: {
        if (arcsEndsOnly)
            return callback(s, 0, record, 1, userData) && callback(e, 2, record, 1, userData);
        const double bulge = GetRecordBulge(record);
        const gePoint3 s3(s, 0.0), e3(e, 0.0);
        const double radius = std::fabs(geRadiusFromBulge(s3, e3, bulge));
        // Written as a negation so that a NaN radius is caught too. Such an arc is reported as its
        // straight chord.
        if (!(radius > 0.0) || !std::isfinite(radius))
            return callback(s, 0, record, 0, userData) && callback(e, 2, record, 0, userData);
        // The chord error stays within half the tolerance; the included angle is 4 atan |bulge|.
        const double theta = 4.0 * std::atan(std::fabs(bulge));
        const int n = geArcChordCount(theta, radius, tol / 2.0, 0.0);
        if (!callback(s, 0, record, 0, userData))
            return false;
        if (n > 1) {
            const vdArcSpan arc(s3, e3, bulge);
            // Only inner points are computed: n = 4 gives the parameters 0.25, 0.5 and 0.75. The
            // end is sent from the stored point, so it meets the next span exactly.
            for (int k = 1; k < n; ++k)
                if (!callback(arc.PointAt(static_cast<double>(k) / n), 1, record, 0, userData))
                    return false;
        }
        return callback(e, 2, record, 0, userData);
    }
    case geRecordBezier: {
        if (tol <= 0.0 || !callback(s, 0, record, 0, userData))
            return false;
        const gePoint2 c1 = GetRecordControl(record, 0), c2 = GetRecordControl(record, 1);
        // A curve whose points all lie within tol of its start needs no splitting; its start and
        // end are enough.
        if (gePoint2::IsNear(c1, s, tol) && gePoint2::IsNear(c2, s, tol) && gePoint2::IsNear(e, s, tol))
            return callback(e, 2, record, 0, userData);
        // The tolerance is passed squared, the form in which Piece compares the flatness.
        BezierPieces pieces{callback, userData, record, tol * tol, e};
        return pieces.Piece(geBezier2(s, c1, c2, e), 0);
    }
    default:
        return false;
    }
}

// Each span sends both its start and its end, so an inner joint arrives twice, first with code 2
// and then with code 0. Callers that want every point once skip code 0. A profile without spans
// gives false.
bool geSpanProfile::Flatten(FlattenCallback callback, void* userData, double tol, bool arcsEndsOnly) const
{
    const int count = GetCount();
    if (!callback || tol <= 0.0 || count <= 0)
        return false;
    for (int record = 0; record < count; ++record)
        if (!FlattenRecord(record, callback, userData, tol, arcsEndsOnly))
            return false;
    return true;
}

namespace {
// State shared by the filling callbacks. previous holds the last point received, which becomes the
// start of the next record because records store only their start.
struct FlattenedBuild {
    const geSpanProfile* source;
    geSpanProfile* target;
    bool flattenArcs;
    int count = 0;
    gePoint2 previous;
};
}  // namespace

// Runs Flatten twice, first to count the pieces and then to fill them in, because the block gets
// its full size when created. Both passes need the same tolerance and arc setting to yield the
// same pieces.
std::unique_ptr<geSpanProfile> geSpanProfile::CreateFlattened(bool flattenArcs, double tol) const
{
    if (tol <= 0.0 || GetCount() <= 0)
        return nullptr;
    int count = 0;
    const auto counter = [](const gePoint2&, int code, int, int, void* data) {
        // Each code other than 0 finishes one piece. A line followed by an arc in 4 chords counts
        // 1 + 4 = 5, giving records 0 to 4 and the end record 5.
        if (code != 0)
            ++*static_cast<int*>(data);
        return true;
    };
    if (!Flatten(counter, &count, tol, !flattenArcs) || count == 0)
        return nullptr;
    const gePoint2 start = GetRecordStart(0);
    auto result = CreateEmpty(count, start.x, start.y, GetZ());
    FlattenedBuild build{this, result.get(), flattenArcs, 0, gePoint2()};
    const auto filler = [](const gePoint2& p, int code, int record, int, void* data) {
        auto* b = static_cast<FlattenedBuild*>(data);
        if (code != 0 && b->count < b->target->GetCount()) {
            // With arcs kept, an arc arrives as its two ends only, so it makes one record and its
            // original bulge still fits.
            if (!b->flattenArcs && b->source->GetRecordType(record) == geRecordArc)
                b->target->SetArcRecord(b->count, b->previous, b->source->GetRecordBulge(record));
            else
                b->target->SetLineRecord(b->count, b->previous);
            ++b->count;
        }
        // Also done for code 0, which supplies the start of each span's first piece.
        b->previous = p;
        return true;
    };
    if (!Flatten(filler, &build, tol, !flattenArcs))
        return nullptr;
    // The source's end record carries over whether the profile is closed.
    const int end = GetCount();
    result->SetEndRecord(GetRecordType(end), GetRecordStart(end));
    return result;
}

// Replaces the contents of points with the flattened outline. Without spans the list ends up empty
// and the result is still true.
bool geSpanProfile::FlattenToPoints(std::vector<gePoint2>& points, double tol) const
{
    if (tol <= 0.0)
        return false;
    points.clear();
    // A closed profile returns to its start with its last end point, so the start is not added
    // separately: a square of 4 lines gives 4 points, and an open run of 3 lines gives 4 as well.
    if (!IsClosed() && GetCount() > 0)
        points.push_back(GetRecordStart(0));
    const auto collect = [](const gePoint2& p, int code, int, int, void* data) {
        if (code != 0)
            static_cast<std::vector<gePoint2>*>(data)->push_back(p);
        return true;
    };
    Flatten(collect, &points, tol, false);
    return true;
}

// The returned function keeps a pointer to this profile, so the profile must outlive it and stay
// at the same address.
utCurveInterpolator::Flattener geSpanProfile::GetFlattener() const
{
    return [this](double tol, const utCurveInterpolator::PointSink& sink) {
        const auto forward = [](const gePoint2& p, int code, int, int, void* data) {
            return (*static_cast<const utCurveInterpolator::PointSink*>(data))(p.x, p.y, code);
        };
        // The sink travels through the untyped user data pointer, which needs the const cast; the
        // callback restores the const before use. The sink's own result goes back to Flatten, so
        // it can end the walk early.
        return Flatten(forward, const_cast<utCurveInterpolator::PointSink*>(&sink), tol, false);
    };
}
