/*
 * Keeps a contour together with its flattened points, the length of each segment and their sum,
 * which a txtCurveWalker uses to move along the curve. There is one length fewer than there are
 * points, so whatever changes the points must measure again. Only the contour is stored; the rest
 * is rebuilt after reading.
 */
#include "text/txtBaseCurve.h"

#include "geometry/geMatrix3.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtCurveWalker.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtBaseCurve, CObject, 1)

txtBaseCurve::txtBaseCurve() = default;
txtBaseCurve::~txtBaseCurve() = default;

txtBaseCurve::txtBaseCurve(const gePoint2& a, const gePoint2& b)
{
    auto contour = std::make_unique<vdContour>(-1, 0.001);
    if (contour->AddLine(a, b)) {
        m_contour = std::move(contour);
        Flatten();
    }
}

txtBaseCurve::txtBaseCurve(const vdContour* contour)
{
    if (!contour || contour->IsEmpty())
        return;
    m_contour.reset(contour->Clone());
    if (m_contour)
        Flatten();
}

// The copy flattens the contour anew, so after a Transform its points can differ from those of
// this curve. Without a contour the copy is empty too.
txtBaseCurve* txtBaseCurve::Clone() const
{
    return new txtBaseCurve(m_contour.get());
}

// Clears the old results first, so a failure leaves an unusable curve and not stale points. A
// single point is dropped as well, since it has no segment to walk along.
bool txtBaseCurve::Flatten()
{
    m_points.clear();
    m_lengths.clear();
    m_total = 0.0;
    if (!m_contour)
        return false;
    const int n = m_contour->GetPoints(m_points, m_contour->GetTolerance() * 10.0);
    m_points.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (m_points.size() < 2) {
        m_points.clear();
        return false;
    }
    ComputeLengths();
    return true;
}

void txtBaseCurve::ComputeLengths()
{
    m_lengths.assign(m_points.size() > 1 ? m_points.size() - 1 : 0, 0.0);
    m_total = 0.0;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        double l = (m_points[i + 1] - m_points[i]).Length();
        // Two equal points give a segment of 1e-10 instead of 0, which also enters the total.
        if (l < shortSegment)
            l = shortSegmentLength;
        m_lengths[i] = l;
        m_total += l;
    }
}

void txtBaseCurve::Transform(const geMatrix3& m)
{
    if (m_contour)
        m_contour->Transform(m);
    for (gePoint2& p : m_points)
        p = m.TransformXY(p);
    ComputeLengths();
}

gePoint2 txtBaseCurve::GetMidPoint() const
{
    if (!IsUsable())
        return {};
    txtCurveWalker walker(this, 0.0, txtCurveWalker::atStart);
    // Half of the measured length, not the middle entry of the point list.
    walker.Advance(m_total / 2.0, false);
    return walker.GetPoint();
}

void txtBaseCurve::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1);
        ar.WriteObject(m_contour.get());
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtBaseCurve::Serialize - wrong version");
    m_contour.reset(txtReadOwned<vdContour>(ar, RUNTIME_CLASS(vdContour), "baseline contour"));
    // A null contour is accepted when reading and leaves the curve without points.
    Flatten();
}
