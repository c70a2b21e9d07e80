/*
 * Keeps a tab's height and end ratios beside the line and moves nothing until ApplyHeight writes
 * them into the ends' z. Cloning and splitting carry height, ratios and source arc along. The
 * stream holds the height and ratios but not the arc.
 */
#include "geometry/vdTabLineSpan.h"

#include <algorithm>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdTabLineSpan, vdLineSpan, 1)

void vdTabLineSpan::Serialize(CArchive& ar)
{
    vdLineSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_height << m_startRatio << m_endRatio;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"vdTabLineSpan::Serialize - wrong version");
    // Streams before version 2 hold only the height, so both ratios stay 1, the full height at
    // each end.
    double height = 0.0, startRatio = 1.0, endRatio = 1.0;
    ar >> height;
    if (version >= 2)
        ar >> startRatio >> endRatio;
    m_height = height;
    m_startRatio = startRatio;
    m_endRatio = endRatio;
}

vdSpan* vdTabLineSpan::Clone() const
{
    auto* copy = new vdTabLineSpan(m_start, m_end, m_height);
    copy->m_kind = m_kind;
    copy->m_startRatio = m_startRatio;
    copy->m_endRatio = m_endRatio;
    copy->CopySourceArc(*this);
    return copy;
}

bool vdTabLineSpan::SplitAt(double t, vdSpan*& first, vdSpan*& second) const
{
    bool result = false;
    if (SplitAtEnds(t, first, second, result))
        return result;
    const gePoint3 p = Interpolate(t);
    // With ratios 0 and 1, t = 0.25 gives 0.25 to both sides of the cut, so the ramp has no step.
    const double g = m_startRatio + t * (m_endRatio - m_startRatio);
    auto* a = new vdTabLineSpan(m_start, p, m_height);
    auto* b = new vdTabLineSpan(p, m_end, m_height);
    a->m_startRatio = m_startRatio;
    a->m_endRatio = g;
    b->m_startRatio = g;
    b->m_endRatio = m_endRatio;
    a->CopySourceArc(*this);
    b->CopySourceArc(*this);
    first = a;
    second = b;
    return true;
}

void vdTabLineSpan::SetRatios(double startRatio, double endRatio)
{
    m_startRatio = std::clamp(startRatio, 0.0, 1.0);
    m_endRatio = std::clamp(endRatio, 0.0, 1.0);
}

void vdTabLineSpan::ApplyHeight(bool absolute)
{
    gePoint3 s = m_start, e = m_end;
    // Without absolute the height adds to the present z, so a second call raises the line again:
    // height 4, ratio 0.5 and z -10 give -8, then -6.
    s.z = m_startRatio * m_height + (absolute ? 0.0 : s.z);
    e.z = m_endRatio * m_height + (absolute ? 0.0 : e.z);
    SetStart(s);
    SetEnd(e);
}

void vdTabLineSpan::SetSourceArc(const gePoint2& centre, bool counterClockwise)
{
    m_hasSourceArc = true;
    m_arcCentre = centre;
    m_arcCounterClockwise = counterClockwise;
}

void vdTabLineSpan::CopySourceArc(const vdTabLineSpan& from)
{
    m_hasSourceArc = from.m_hasSourceArc;
    m_arcCentre = from.m_arcCentre;
    m_arcCounterClockwise = from.m_arcCounterClockwise;
}
