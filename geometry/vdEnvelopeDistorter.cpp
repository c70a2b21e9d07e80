/*
 * Maps the unit square into a four-sided shape by blending its sides. The envelope copy and the
 * corner indices are the source data; corner points and sampled sides are derived from them.
 * SetEnvelope, TransformEnvelope and Serialize therefore run ComputeCornerPoints and BuildSides
 * after changing the envelope, and drop it when the sides fail. MapXY works from the derived data
 * alone.
 */
#include "geometry/vdEnvelopeDistorter.h"

#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdEnvelopeDistorter, CObject, 1)

namespace {
int ClampResolution(int resolution)
{
    return resolution <= 0 || resolution > vdEnvelopeDistorter::kDefaultResolution
               ? vdEnvelopeDistorter::kDefaultResolution
               : resolution;
}
}  // namespace

vdEnvelopeDistorter::vdEnvelopeDistorter() = default;

vdEnvelopeDistorter::vdEnvelopeDistorter(const vdContour* envelope, const int corners[4], int resolution)
    : m_resolution(ClampResolution(resolution))
{
    SetEnvelope(envelope, corners);
}

vdEnvelopeDistorter::vdEnvelopeDistorter(const geBox2& box, int resolution) : m_resolution(ClampResolution(resolution))
{
    // Both extents must vanish for the box to be refused here: one 5 wide and 0 high passes this
    // test.
    if (box.IsEmpty() || (box.GetWidth() < 1e-8 && box.GetHeight() < 1e-8))
        return;
    vdContour envelope(0, 0.001);
    envelope.MoveTo(box.minX, box.minY);
    envelope.LineTo(box.maxX, box.minY);
    envelope.LineTo(box.maxX, box.maxY);
    envelope.LineTo(box.minX, box.maxY);
    // The closing line is the fourth span, so spans 0 to 3 start at the corners of the same number
    // and the indices below fit.
    envelope.LineTo(box.minX, box.minY);
    const int corners[4] = {0, 1, 2, 3};
    SetEnvelope(&envelope, corners);
}

vdEnvelopeDistorter::~vdEnvelopeDistorter() = default;

void vdEnvelopeDistorter::DropEnvelope()
{
    m_envelope.reset();
    for (auto& side : m_sides)
        side.reset();
}

void vdEnvelopeDistorter::ComputeCornerPoints()
{
    const int count = m_envelope ? m_envelope->GetSpanCount() : 0;
    // An index out of range leaves its point as it was; BuildSides then refuses the envelope.
    for (int i = 0; i < 4; ++i)
        if (m_corners[i] >= 0 && m_corners[i] < count)
            m_cornerPoints[i] = m_envelope->GetSpan(m_corners[i])->GetStartXY();
}

bool vdEnvelopeDistorter::BuildSides()
{
    for (auto& side : m_sides)
        side = std::make_unique<vdContourSlice>();
    if (!m_envelope)
        return false;
    const int last = m_envelope->GetSpanCount() - 1;
    // Each corner names a span of the envelope; one from a damaged file may be anything.
    for (int corner : m_corners)
        if (corner < 0 || corner > last)
            return false;
    const vdContour* e = m_envelope.get();
    // A side ends at the span before the next corner: corners {0, 2, 3, 5} on 8 spans give spans
    // 0-1, 2-2, 3-4 and 5-7. The fourth runs to the last span, which is why the contour has to
    // start at corner 0. Top and left are built with true because the contour passes them against
    // the direction in which MapXY reads them.
    return m_sides[0]->Build(e, m_corners[0], m_corners[1] - 1, false, m_resolution)
           && m_sides[1]->Build(e, m_corners[1], m_corners[2] - 1, false, m_resolution)
           && m_sides[2]->Build(e, m_corners[2], m_corners[3] - 1, true, m_resolution)
           && m_sides[3]->Build(e, m_corners[3], last, true, m_resolution);
}

bool vdEnvelopeDistorter::HasSides() const
{
    for (const auto& side : m_sides)
        if (!side || side->IsEmpty())
            return false;
    return true;
}

bool vdEnvelopeDistorter::SetEnvelope(const vdContour* envelope, const int corners[4])
{
    // The old envelope is freed before the new one is cloned, so the contour passed in must not be
    // the one this distorter holds.
    DropEnvelope();
    if (!envelope)
        return false;
    m_envelope.reset(envelope->Clone());
    if (!m_envelope)
        return false;
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners[i];
    ComputeCornerPoints();
    if (!BuildSides()) {
        DropEnvelope();
        return false;
    }
    return true;
}

bool vdEnvelopeDistorter::CopyFrom(const vdEnvelopeDistorter& other)
{
    return SetEnvelope(other.m_envelope.get(), other.m_corners);
}

vdEnvelopeDistorter* vdEnvelopeDistorter::Clone() const
{
    // The constructor cannot report failure; a missing envelope afterwards is the sign that there
    // was none to copy or that its sides could not be built.
    auto copy = std::make_unique<vdEnvelopeDistorter>(m_envelope.get(), m_corners, m_resolution);
    if (!copy->m_envelope)
        return nullptr;
    return copy.release();
}

vdContour* vdEnvelopeDistorter::GetEnvelope(int* corners) const
{
    if (corners)
        for (int i = 0; i < 4; ++i)
            corners[i] = m_corners[i];
    return m_envelope.get();
}

geBox2 vdEnvelopeDistorter::GetEnvelopeExtents() const { return m_envelope ? m_envelope->GetExtents() : geBox2(); }

void vdEnvelopeDistorter::TransformEnvelope(const geMatrix3& m)
{
    if (!m_envelope)
        return;
    if (!m_envelope->Transform(m)) {
        DropEnvelope();
        return;
    }
    // The corner indices still hold after a transform, but the points and the sampled sides
    // describe the old position and have to be made again.
    ComputeCornerPoints();
    if (!BuildSides())
        DropEnvelope();
}

bool vdEnvelopeDistorter::HasChanged(const vdEnvelopeDistorter* previous) const
{
    // Anything missing counts as a change. HasSides also guards the use of m_sides in the loop
    // below.
    if (!previous || !m_envelope || !previous->m_envelope || !HasSides())
        return true;
    if (m_envelope->GetSpanCount() != previous->m_envelope->GetSpanCount())
        return true;
    for (int i = 0; i < 4; ++i) {
        if (m_corners[i] != previous->m_corners[i]
            || !gePoint2::IsNear(m_cornerPoints[i], previous->m_cornerPoints[i], 1e-9)
            || !m_sides[i]->IsEqual(previous->m_sides[i].get(), 1e-9))
            return true;
    }
    return false;
}

gePoint2 vdEnvelopeDistorter::MapXY(double u, double v) const
{
    if (!HasSides())
        return {};
    // Blending bottom with top and left with right counts the corners twice, so their bilinear
    // blend is taken off once. At (0, 0) that is p[0] + p[0] - p[0]. On a box from (0, 0) to (4,
    // 2), the point (0.5, 0.5) gives (2, 1) + (2, 1) - (2, 1) = (2, 1).
    const gePoint2 s0 = m_sides[0]->PointAt(u), s1 = m_sides[1]->PointAt(v);
    const gePoint2 s2 = m_sides[2]->PointAt(u), s3 = m_sides[3]->PointAt(v);
    const gePoint2 *p = m_cornerPoints;
    return s0 * (1 - v) + s2 * v + s3 * (1 - u) + s1 * u
           - (p[0] * ((1 - u) * (1 - v)) + p[1] * (u * (1 - v)) + p[2] * (u * v) + p[3] * ((1 - u) * v));
}

// The height passes through unchanged; x and y are taken as u and v.
gePoint3 vdEnvelopeDistorter::MapPoint(const gePoint3& p) const { return gePoint3(MapXY(p.x, p.y), p.z); }

void vdEnvelopeDistorter::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1);
        ar << static_cast<const CObject*>(m_envelope.get());
        for (int corner : m_corners)
            ar << static_cast<int32_t>(corner);
        ar << static_cast<int32_t>(m_resolution);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vdEnvelopeDistorter::Serialize - wrong version");
    // Comes after the version check, so a refused version leaves the present envelope in place.
    DropEnvelope();
    bool created = false;
    auto* envelope = static_cast<vdContour*>(ar.ReadObject(RUNTIME_CLASS(vdContour), &created));
    // A back-reference names a contour that something read earlier owns.
    if (envelope && !created)
        throw CArchiveException(CArchiveException::badIndex, "envelope already owned");
    m_envelope.reset(envelope);
    int32_t corners[4] = {0, 1, 2, 3};
    int32_t resolution = 0;
    ar >> corners[0] >> corners[1] >> corners[2] >> corners[3] >> resolution;
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners[i];
    m_resolution = resolution;
    ComputeCornerPoints();
    if (!BuildSides()) {
        // Dropping before the throw keeps the rule that no envelope stays behind without its
        // sides.
        DropEnvelope();
        throw PersistError(L"vdEnvelopeDistorter::Serialize - failed to create edge curves");
    }
}
