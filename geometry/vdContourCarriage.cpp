/*
 * Walks a place along a contour by distance, one span at a time. The place comes from a
 * nearest-point search, from given numbers or from an archive, and MoveBy turns the sign of a
 * distance into a forward or backward walk. Both walks measure spans with the contour's own
 * tolerance and work on local copies, storing index and fraction only once they settle. As nothing
 * ties the numbers to a contour, the caller must pass the same one each time, and inserting or
 * removing earlier spans makes them stale.
 */
#include "geometry/vdContourCarriage.h"

#include "geometry/vdContour.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vdContourCarriage, CObject, 1)

vdContourCarriage::vdContourCarriage(const vdContour* contour, const gePoint2& p)
{
    if (contour && !contour->IsEmpty())
        contour->GetClosestPoint(p, &m_spanIndex, &m_fraction, contour->GetTolerance());
}

vdContourCarriage::vdContourCarriage(int spanIndex, double fraction)
{
    // Refused values leave the defaults; the index of -1 is what the other operations test for.
    if (spanIndex >= 0 && fraction >= 0.0 && fraction <= 1.0) {
        m_spanIndex = spanIndex;
        m_fraction = fraction;
    }
}

void vdContourCarriage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_spanIndex << m_fraction;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vdContourCarriage::Serialize - wrong version");
    // Both values go into locals first, so a read that throws leaves the old position whole.
    int32_t index = -1;
    double fraction = 0.0;
    ar >> index >> fraction;
    m_spanIndex = index;
    m_fraction = fraction;
}

gePoint2 vdContourCarriage::GetPoint(const vdContour* contour) const
{
    if (!contour || contour->IsEmpty() || m_spanIndex < 0)
        return {};
    const vdSpan* span = contour->GetSpan(m_spanIndex);
    if (!span)
        return {};
    return span->PointAt(m_fraction, contour->GetTolerance());
}

gePoint2 vdContourCarriage::MoveToNearest(const vdContour* contour, const gePoint2& p)
{
    if (!contour || contour->IsEmpty() || p.IsUnset())
        return {};
    int index = -1;
    double t = 0.0;
    const gePoint2 q = contour->GetClosestPoint(p, &index, &t, contour->GetTolerance());
    m_spanIndex = index;
    m_fraction = t;
    return q;
}

bool vdContourCarriage::MoveBy(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || m_spanIndex < 0)
        return false;
    if (distance == 0.0)
        return true;
    return distance > 0.0 ? MoveForward(contour, distance) : MoveBackward(contour, -distance);
}

bool vdContourCarriage::MoveForward(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || m_spanIndex < 0 || distance < 0.0)
        return false;
    if (distance == 0.0)
        return true;
    const double tol = contour->GetTolerance();
    const int count = contour->GetSpanCount();
    const bool closed = contour->IsClosed();
    int index = m_spanIndex;
    const vdSpan* span = contour->GetSpan(index);
    if (!span)
        return false;
    double len = span->GetLength(tol);
    double ahead = len * (1.0 - m_fraction);
    double startFraction = m_fraction;
    int steps = 0;
    // Strict, so a distance ending exactly at a joint stays on the earlier span at fraction 1.
    while (distance > ahead) {
        distance -= ahead;
        if (index + 1 < count) {
            ++index;
        } else if (closed) {
            index = 0;
        } else {
            m_spanIndex = count - 1;
            m_fraction = 1.0;
            return distance < 10.0 * tol;
        }
        // Ends the walk on a closed contour whose spans have no length, which would otherwise go
        // round for ever. It also limits a move to about two laps; the position is then left
        // unchanged.
        if (++steps > 2 * count)
            return false;
        span = contour->GetSpan(index);
        len = span->GetLength(tol);
        ahead = len;
        startFraction = 0.0;
    }
    m_spanIndex = index;
    // With spans of 10 and 20, moving 8 from the middle of the first uses up 5 there and leaves 3,
    // giving 3 / 20 = 0.15 on the second.
    m_fraction = startFraction + (len > 0.0 ? distance / len : 0.0);
    return true;
}

bool vdContourCarriage::MoveBackward(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || m_spanIndex < 0 || distance < 0.0)
        return false;
    if (distance == 0.0)
        return true;
    const double tol = contour->GetTolerance();
    const int count = contour->GetSpanCount();
    const bool closed = contour->IsClosed();
    int index = m_spanIndex;
    const vdSpan* span = contour->GetSpan(index);
    if (!span)
        return false;
    double len = span->GetLength(tol);
    double behind = len * m_fraction;
    int steps = 0;
    while (distance > behind) {
        distance -= behind;
        if (index > 0) {
            --index;
        } else if (closed) {
            index = count - 1;
        } else {
            m_spanIndex = 0;
            m_fraction = 0.0;
            return distance < 10.0 * tol;
        }
        if (++steps > 2 * count)
            return false;
        span = contour->GetSpan(index);
        len = span->GetLength(tol);
        behind = len;
    }
    m_spanIndex = index;
    // The reverse case: 8 back from 0.25 of the span of 20 uses up 5, and the remaining 3 gives
    // (10 - 3) / 10 = 0.7 on the span of 10.
    m_fraction = len > 0.0 ? (behind - distance) / len : 0.0;
    return true;
}
