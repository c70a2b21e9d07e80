/*
 * Joins open contours into longer ones through pairs of end records. Init must run for the start
 * record first and then for the end record, with the start passed as partner. CanJoin tests two
 * ends without changing them, and JoinWith merges their contours and pairs up the two outer
 * records, so that a chain can go on growing from either side. Both partners hold the same contour
 * pointer, so whatever moves or deletes the contour has to update both records.
 */
#include "geometry/vdContourEnd.h"

#include <utility>

#include "geometry/veEntityGroup.h"
#include "geometry/vdContour.h"

// The end state must be set before GetPoint, which reads it to choose the point. The UUID is
// copied, so it can still be read after the contour has been appended elsewhere and deleted.
void vdContourEnd::Init(vdContour* contour, const gePoint3& ref, vdContourEnd* partner)
{
    m_contour = contour;
    m_end = partner ? vdEndEnd : vdEndStart;
    m_partner = partner;
    if (partner)
        partner->m_partner = this;
    utCreateNilUuid(m_uuid);
    if (contour)
        m_uuid = contour->GetUuid();
    const gePoint3 p = GetPoint();
    m_distance = p.IsUnset() ? 0.0 : (p - ref).Length();
}

gePoint3 vdContourEnd::GetPoint() const
{
    if (!m_contour)
        return {};
    if (m_end == vdEndStart)
        return m_contour->GetStartPoint();
    if (m_end == vdEndEnd)
        return m_contour->GetEndPoint();
    return {};
}

namespace {
// Needs a contour with at least one span; CanJoin checks that before calling.
const vdSpan* EndSpan(const vdContourEnd& e)
{
    return e.GetEnd() == vdEndStart ? e.GetContour()->GetFirstSpan() : e.GetContour()->GetLastSpan();
}

gePoint2 EndDirection(const vdContourEnd& e)
{
    const vdSpan* span = EndSpan(e);
    return e.GetEnd() == vdEndStart ? span->GetStartDirection(true) : span->GetEndDirection(true);
}
}  // namespace

// Changes neither record and writes distance2 only on success. It does not rule out the two ends
// of one contour; JoinWith refuses those.
bool vdContourEnd::CanJoin(const vdContourEnd& other, double tol, bool allowSameEnd, double* distance2,
                           bool skipDirectionTest) const
{
    if (m_end >= vdEndUsed || other.m_end >= vdEndUsed)
        return false;
    if (!m_contour || !other.m_contour || m_contour->IsEmpty() || other.m_contour->IsEmpty())
        return false;
    if (m_end == other.m_end && !allowSameEnd)
        return false;
    // Connectors and offset pieces of an offset result only join each other.
    const int k1 = EndSpan(*this)->GetKind(), k2 = EndSpan(other)->GetKind();
    if ((k1 == vdKindConnector && k2 != vdKindOffsetPiece) || (k2 == vdKindConnector && k1 != vdKindOffsetPiece) ||
        (k1 == vdKindOffsetPiece && k2 != vdKindConnector) || (k2 == vdKindOffsetPiece && k1 != vdKindConnector))
        return false;
    const gePoint3 a = GetPoint(), b = other.GetPoint();
    if (!a.IsNear(b, tol))
        return false;
    if (!skipDirectionTest) {
        // Refuses a joint where the path would double back: an end heading (1,0) and a start
        // heading (-1,0) add up to zero. For two equal ends one contour will be reversed, so its
        // direction is flipped first.
        gePoint2 d1 = EndDirection(*this), d2 = EndDirection(other);
        if (m_end == other.m_end)
            d2 = -d2;
        if ((d1 + d2).LengthSquared() < 1e-9)
            return false;
    }
    if (distance2)
        *distance2 = (a - b).LengthSquared();
    return true;
}

bool vdContourEnd::JoinWith(vdContourEnd& other, veEntityGroup* group)
{
    if (!m_contour || !other.m_contour || m_contour == other.m_contour)
        return false;
    vdContourEnd* a = this;
    vdContourEnd* b = &other;
    if (m_end == vdEndStart && other.m_end == vdEndEnd) {
        a = &other;
        b = this;
    } else if (m_end == vdEndStart && other.m_end == vdEndStart) {
        if (!a->m_partner || !a->m_contour->Reverse())
            return false;
        std::swap(a->m_end, a->m_partner->m_end);
    } else if (m_end == vdEndEnd && other.m_end == vdEndEnd) {
        if (!b->m_partner || !b->m_contour->Reverse())
            return false;
        std::swap(b->m_end, b->m_partner->m_end);
    } else if (!(m_end == vdEndEnd && other.m_end == vdEndStart)) {
        return false;
    }
    // A reversal turned the reversed record's point into its contour's other end; the swap of the end
    // values says so, and now a stands for an end and b for a start.

    vdContour* joined = a->m_contour;
    vdContour* appended = b->m_contour;
    // The UUID has to be read now, because Append deletes the appended contour.
    if (group && !utIsNilUuid(appended->GetUuid()))
        group->AddGuid(appended->GetUuid());
    if (!joined->Append(appended))
        return false;

    // With contours S1-E1 and S2-E2, joining E1 to S2 uses up those two records and leaves S1 and
    // E2 as partners on the joined contour.
    vdContourEnd* aPartner = a->m_partner;  // the start of the joined contour
    vdContourEnd* bPartner = b->m_partner;  // the far end of the appended contour
    a->m_contour = b->m_contour = nullptr;
    a->m_end = b->m_end = vdEndUsed;
    a->m_partner = b;
    b->m_partner = a;
    if (bPartner) {
        bPartner->m_contour = joined;
        bPartner->m_partner = aPartner;
    }
    if (aPartner)
        aPartner->m_partner = bPartner;
    // When the outer ends meet as well, only the start record keeps the contour, so a pass over
    // the records comes across it once.
    if (joined->IsClosed() && aPartner && bPartner) {
        aPartner->m_end = vdEndClosed;
        bPartner->m_end = vdEndUsed;
        bPartner->m_contour = nullptr;
    }
    return true;
}

vdContour* vdContourEnd::TakeContour()
{
    vdContour* c = m_contour;
    m_contour = nullptr;
    if (m_partner)
        m_partner->m_contour = nullptr;
    return c;
}

// Unlinks the partner as well as clearing its pointer, so the contour cannot be deleted a second
// time through it.
void vdContourEnd::DeleteContour()
{
    delete m_contour;
    m_contour = nullptr;
    if (m_partner) {
        m_partner->m_contour = nullptr;
        m_partner->m_partner = nullptr;
    }
}
