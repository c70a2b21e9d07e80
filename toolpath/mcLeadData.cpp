/*
 * Builds the lead-in, overcut and lead-out of closed contours and joins them with a copy of the
 * contour into one path in cutting order. ApplyLeads walks a group and hands each contour to
 * ApplyLeadsToContour, which calls the builders. Both leads are laid out from the contour outwards
 * and pass through TrimLead, which samples them against the contours of the original group and
 * lets CutLeadAt shorten them. Only then is the lead-in reversed into the tool's direction. The
 * settings travel to parameter objects and the registry through one shared table, Layout.
 */
#include "toolpath/mcLeadData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;
// Points tested per lead span, both ends included: sample k lies at k/9 of the span.
constexpr int kSamples = 10;

// Positive degrees turn counter-clockwise: (1, 0) about the origin by 90 gives (0, 1).
gePoint2 Rotate(const gePoint2& p, const gePoint2& about, double degrees)
{
    const double a = degrees * kDegree, c = std::cos(a), s = std::sin(a);
    const gePoint2 v = p - about;
    return about + gePoint2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The right-hand normal of the direction, or the left-hand one for the left side.
gePoint2 SideNormal(gePoint2 direction, bool leftSide)
{
    direction.Normalise();
    const gePoint2 n = direction.Perpendicular();
    return leftSide ? -n : n;
}

// Whether p lies on the side of the closed contour on which leads are built: right of its travel
// (inside a clockwise contour, outside a counter-clockwise one), or left with leftSide.
bool OnLeadSide(const vdContour& contour, const gePoint2& p, bool leftSide)
{
    const bool right = contour.ContainsPoint(p, 0.0) == contour.IsClockwise();
    return leftSide ? !right : right;
}

// The first fraction (of its length) of a span, keeping its class and kind.
std::unique_ptr<vdSpan> LeadingPiece(const vdSpan& span, double fraction)
{
    // A bulge is the tangent of a quarter of the sweep, so angles can be scaled but bulges cannot.
    // A half circle has bulge 1, whose arctangent is 45 degrees; half of it gives 22.5, so the end
    // is the start turned by 90 degrees and the new bulge is tan(22.5) = 0.414. A negative bulge
    // turns the end clockwise by the same formula.
    if (const auto* arc = dynamic_cast<const vdArcSpan*>(&span)) {
        gePoint3 centre;
        arc->GetCentre(centre);
        const double part = std::atan(arc->GetBulge()) * fraction;  // a quarter of the part's sweep
        std::unique_ptr<vdSpan> piece(arc->Clone());
        const gePoint2 end = Rotate(arc->GetStartXY(), centre.XY(), 4.0 * part / kDegree);
        piece->SetEnd(gePoint3(end, arc->GetStart().z));
        static_cast<vdArcSpan*>(piece.get())->SetBulge(std::tan(part));
        return piece;
    }
    if (span.IsLine()) {
        std::unique_ptr<vdSpan> piece(span.Clone());
        if (piece)
            piece->SetEnd(span.GetStart() + (span.GetEnd() - span.GetStart()) * fraction);
        return piece;
    }
    // Other span classes split themselves. Only the first half is wanted, and it is owned at once
    // so that a failed split frees it too.
    vdSpan *first = nullptr, *second = nullptr;
    const bool ok = span.SplitAt(fraction, first, second);
    delete second;
    std::unique_ptr<vdSpan> piece(first);
    return ok ? std::move(piece) : nullptr;
}

// Arcs by their exact length, so that a piece cut at a fraction of it ends where it should.
double SpanLength(const vdSpan& span, double tol)
{
    if (const auto* arc = dynamic_cast<const vdArcSpan*>(&span); arc && arc->GetBulge() != 0.0) {
        double radius = 0.0;
        const double sweep = arc->GetSweepAngle(&radius);
        return radius * sweep;
    }
    return span.GetLength(tol);
}

// The contour owns the copy only once AddSpan succeeds; until then it has to be deleted here.
bool AppendClone(vdContour& to, const vdSpan& span)
{
    vdSpan* copy = span.Clone();
    if (!copy)
        return false;
    if (!to.AddSpan(copy)) {
        delete copy;
        return false;
    }
    return true;
}

// Joins the pieces in order; a failed join deletes them all.
vdContour* JoinPieces(std::vector<vdContour*> pieces)
{
    // A lead or overcut that was not built arrives as null and is simply skipped; it is not a
    // failure.
    pieces.erase(std::remove(pieces.begin(), pieces.end(), nullptr), pieces.end());
    if (pieces.empty())
        return nullptr;
    vdContour* result = pieces[0];
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Pieces before i already belong to result. The refused piece and those after it are still
        // loose, so they are deleted one by one.
        if (!result->Append(pieces[i])) {
            for (size_t k = i; k < pieces.size(); ++k)
                delete pieces[k];
            delete result;
            return nullptr;
        }
    }
    return result;
}

// The arc spans at the junction of a lead and its contour: whether the lead meets the contour in the
// same direction (within a degree) and turning the same way, both taken in the direction of travel.
bool ArcsRunAlike(const vdArcSpan& lead, const vdArcSpan& junction, bool leadIn)
{
    // A lead-in is built from the contour's start outwards: the tool runs it the other way.
    const gePoint2 leadDir = leadIn ? -lead.GetStartDirection(true) : lead.GetStartDirection(true);
    // A lead-in arrives at the contour's start, which on a closed contour is also the end of its
    // last span, so the direction there is the one to compare with.
    const gePoint2 contourDir = leadIn ? junction.GetEndDirection(true) : junction.GetStartDirection(true);
    // Running an arc backwards flips the sign of its bulge.
    const double leadBulge = leadIn ? -lead.GetBulge() : lead.GetBulge();
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN
    // and the comparison would fail for parallel directions.
    const double cosine = std::clamp(leadDir.Dot(contourDir), -1.0, 1.0);
    return std::acos(cosine) <= 1.0 * kDegree && (leadBulge > 0.0) == (junction.GetBulge() > 0.0);
}
}  // namespace

// Length and radius are held in the job's units, so their defaults depend on it: 25 and 50 in a
// metric job, otherwise 1 and 2. The other fields keep the defaults of their declarations.
mcLeadData::mcLeadData()
{
    const bool mm = mcJobIsMetric();
    m_leadLength = mm ? 25.0 : 1.0;
    m_circularRadius = mm ? 50.0 : 2.0;
}

// One table serves both loading and saving. Its rows point into this object, so loading writes
// straight into the fields, which is why the const is cast away, and the table must not outlive
// the object. The extra true marks the rows that hold lengths, not the angle or the switches.
mcRecordLayout mcLeadData::Layout() const
{
    auto* self = const_cast<mcLeadData*>(this);
    // These names are the stored format: renaming one loses the value in existing data. The
    // lead-in switch is kept under "_mcldDoRamping".
    return {L"_mcldVersion",
            Version,
            L"_mcldInMM",
            {
                {L"_mcldDoRamping", &self->m_doLeadIn},
                {L"_mcldDoLeadOut", &self->m_doLeadOut},
                {L"_mcldLeadType", &self->m_leadType},
                {L"_mcldLeadLength", &self->m_leadLength, true},
                {L"_mcldLinearAngle", &self->m_linearAngle},
                {L"_mcldCircularRadius", &self->m_circularRadius, true},
                {L"_mcldOvercutDistance", &self->m_overcutDistance, true},
            }};
}

bool mcLeadData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    mcWriteRecordKeys(*object, Layout());
    return true;
}

bool mcLeadData::ReadParameters(utParameterObject* object)
{
    // Without the version key nothing is read and the fields stay as they were. The check also
    // covers a null object.
    if (!mcHasLeadParameters(object))
        return false;
    mcReadRecordKeys(*object, Layout(), Version);
    return true;
}

// The last two arguments have to match those in LoadFromRegistry, or saved values are not found
// again.
void mcLeadData::SaveToRegistry(const std::wstring& section) const
{
    mcSaveRecordToRegistry(section, Layout(), L"", L"leads");
}

void mcLeadData::LoadFromRegistry(const std::wstring& section)
{
    // The values keep their key names; only the version and the unit flag are named "leads...".
    mcLoadRecordFromRegistry(section, Layout(), L"", L"leads");
}

vdContourGroup* mcLeadData::ApplyLeads(const vdContourGroup* group, bool leftSide, bool& trimmed) const
{
    // Reset once here; the calls below only ever set it, so a single trimmed lead in the group
    // keeps it true.
    trimmed = false;
    if (!group || group->IsEmpty())
        return nullptr;
    if (!m_doLeadIn && !m_doLeadOut && !(m_overcutDistance > 0.0))
        return group->Clone();
    auto result = std::make_unique<vdContourGroup>(true);
    result->SetUuid(group->GetUuid());
    // Leads are tested against the contours of the original group, never against the result, so
    // leads already added do not shorten later ones. A failure on one contour gives up the whole
    // group, and the owning result frees what was finished.
    for (const vdContour* contour : group->GetContours()) {
        vdContour* withLeads = ApplyLeadsToContour(*contour, *group, leftSide, trimmed);
        if (!withLeads)
            return nullptr;
        result->AddContour(withLeads);
    }
    return result.release();
}

vdContour* mcLeadData::ApplyLeadsToContour(const vdContour& contour, const vdContourGroup& group, bool leftSide,
                                           bool& trimmed) const
{
    // The lead-in switch governs everything: with it off, lead-out and overcut are not built
    // either, whatever their settings.
    if (!contour.IsClosed() || !m_doLeadIn)
        return contour.Clone();
    vdContour* leadIn = BuildLeadIn(contour, group, leftSide, trimmed);
    vdContour* overcut = m_overcutDistance > 0.0 ? BuildOvercut(contour) : nullptr;
    vdContour* leadOut = nullptr;
    // The lead-out leaves from where cutting ends. With an overcut of 5 that is 5 past the
    // contour's start, so the overcut has to be built first.
    if (m_doLeadOut)
        leadOut = BuildLeadOut(overcut ? *overcut : contour, contour, group, leftSide, trimmed);
    vdContour* copy = contour.Clone();
    if (!copy) {
        delete leadIn;
        delete overcut;
        delete leadOut;
        return nullptr;
    }
    // The order is the cutting order, each piece starting where the one before ends. JoinPieces
    // takes over all four, also when it fails.
    vdContour* joined = JoinPieces({leadIn, copy, overcut, leadOut});
    if (joined) {
        // The joined contour may be the lead-in's object with the rest appended, so the original's
        // identity has to be put on it.
        joined->SetUuid(contour.GetUuid());
        joined->SetId(contour.GetId());
    }
    return joined;
}

// Lays the lead out from the contour's start to its far end, trims it and reverses it at the end.
// Null when the length, or the radius of an arc lead, is not positive, when the type is unknown or
// when trimming leaves nothing.
vdContour* mcLeadData::BuildLeadIn(const vdContour& contour, const vdContourGroup& group, bool leftSide,
                                   bool& trimmed) const
{
    const vdSpan* first = contour.GetFirstSpan();
    if (!first || !(m_leadLength > 0.0))
        return nullptr;
    const gePoint3 start = first->GetStart();
    const gePoint2 s = start.XY();
    const gePoint2 n = SideNormal(first->GetStartDirection(true), leftSide);
    auto lead = std::make_unique<vdContour>(contour.GetTolerance());
    if (m_leadType == mcLeadLine) {
        gePoint2 far = s + n * m_leadLength;
        // At 90 degrees, or any angle outside 0 to 90, the lead stays square to the contour.
        // Smaller angles lean the far end back against the travel: travelling along +Y with leads
        // on the right, 30 degrees turns the far point by -60, to (0.5, -0.866) times the length,
        // and the tool then joins at 30 degrees to its path.
        if (m_linearAngle >= 0.0 && m_linearAngle < 90.0)
            far = Rotate(far, s, leftSide ? 90.0 - m_linearAngle : -(90.0 - m_linearAngle));
        if (!lead->AddSpan(new vdLineSpan(start, gePoint3(far, start.z), vdKindLeadInLine)))
            return nullptr;
    } else if (m_leadType == mcLeadArc) {
        if (!(m_circularRadius > 0.0))
            return nullptr;
        // With its centre on the normal, the arc touches the contour tangentially at the start.
        const gePoint2 centre = s + n * m_circularRadius;
        // The lead length is measured along the arc, but capped at a quarter circle. Length 25 on
        // radius 50 gives 0.0796 of a circle, about 28.6 degrees; length 100 would give 0.318 and
        // is cut to 0.25.
        const double fraction = std::min(m_leadLength / (2.0 * std::numbers::pi * m_circularRadius), 0.25);
        const double sweep = leftSide ? -fraction * 360.0 : fraction * 360.0;
        // The arc is defined by its ends and a point on it, so the sweep is turned in two halves.
        const gePoint2 mid = Rotate(s, centre, sweep / 2.0);
        const gePoint2 far = Rotate(mid, centre, sweep / 2.0);
        if (!lead->AddSpan(new vdArcSpan(start, gePoint3(far, start.z), mid, vdKindLeadInArc)))
            return nullptr;
    } else {
        return nullptr;
    }
    // Trimming has to come before the reversal: it keeps the beginning of the lead, which must
    // still be the end at the contour.
    vdContour* result = TrimLead(lead.release(), contour, group, leftSide, true, trimmed);
    if (result)
        result->Reverse();
    return result;
}

// Mirrors BuildLeadIn without the reversal, since the tool runs this lead outwards. The point and
// direction come from the end of from, but contour must be the group's own object: TrimLead
// recognises it by address, and an overcut would not be found in the group.
vdContour* mcLeadData::BuildLeadOut(const vdContour& from, const vdContour& contour, const vdContourGroup& group,
                                    bool leftSide, bool& trimmed) const
{
    const vdSpan* last = from.GetLastSpan();
    if (!last || !(m_leadLength > 0.0))
        return nullptr;
    const gePoint3 end = last->GetEnd();
    const gePoint2 e = end.XY();
    const gePoint2 n = SideNormal(last->GetEndDirection(true), leftSide);
    auto lead = std::make_unique<vdContour>(contour.GetTolerance());
    if (m_leadType == mcLeadLine) {
        gePoint2 far = e + n * m_leadLength;
        // The opposite sign to the lead-in: the far end leans forward along the travel.
        if (m_linearAngle >= 0.0 && m_linearAngle < 90.0)
            far = Rotate(far, e, leftSide ? -(90.0 - m_linearAngle) : 90.0 - m_linearAngle);
        if (!lead->AddSpan(new vdLineSpan(end, gePoint3(far, end.z), vdKindLeadOutLine)))
            return nullptr;
    } else if (m_leadType == mcLeadArc) {
        if (!(m_circularRadius > 0.0))
            return nullptr;
        const gePoint2 centre = e + n * m_circularRadius;
        const double fraction = std::min(m_leadLength / (2.0 * std::numbers::pi * m_circularRadius), 0.25);
        // Also opposite to the lead-in, so that the arc carries on in the direction of travel.
        const double sweep = leftSide ? fraction * 360.0 : -fraction * 360.0;
        const gePoint2 mid = Rotate(e, centre, sweep / 2.0);
        const gePoint2 far = Rotate(mid, centre, sweep / 2.0);
        if (!lead->AddSpan(new vdArcSpan(end, gePoint3(far, end.z), mid, vdKindLeadOutArc)))
            return nullptr;
    } else {
        return nullptr;
    }
    return TrimLead(lead.release(), contour, group, leftSide, false, trimmed);
}

vdContour* mcLeadData::BuildOvercut(const vdContour& contour) const
{
    if (!contour.IsClosed() || contour.IsEmpty() || !(m_overcutDistance > 0.0))
        return nullptr;
    const double tol = contour.GetTolerance();
    // The overcut is limited to one full lap.
    if (contour.GetLength() < m_overcutDistance)
        return contour.Clone();
    auto overcut = std::make_unique<vdContour>(tol);
    double sofar = 0.0;
    for (const vdSpan* span : contour.GetSpans()) {
        const double length = SpanLength(*span, tol);
        // Spans are copied whole while the distance reaches beyond them. On a square of side 10 an
        // overcut of 25 takes two sides, then half of the third.
        if (m_overcutDistance > sofar + length) {
            if (!AppendClone(*overcut, *span))
                return nullptr;
            sofar += length;
            continue;
        }
        const double missing = m_overcutDistance - sofar;
        // A remnant under ten tolerances is not worth a span of its own, unless the overcut would
        // otherwise be empty.
        if (missing < 10.0 * tol && !overcut->IsEmpty())
            break;
        std::unique_ptr<vdSpan> piece = length > 0.0 ? LeadingPiece(*span, missing / length) : nullptr;
        if (!piece || !overcut->AddSpan(piece.get()))
            return nullptr;
        // The contour owns the piece now; releasing earlier would leak it on a failed add.
        piece.release();
        break;
    }
    if (overcut->IsEmpty())
        return nullptr;
    return overcut.release();
}

vdContour* mcLeadData::TrimLead(vdContour* lead, const vdContour& contour, const vdContourGroup& group,
                                bool leftSide, bool leadIn, bool& trimmed)
{
    // Owned from the start, so every early return frees the lead.
    std::unique_ptr<vdContour> owned(lead);
    if (!lead || lead->IsEmpty())
        return nullptr;
    const double tol = contour.GetTolerance();
    int index = 0;
    for (const vdSpan* span : lead->GetSpans()) {
        gePoint2 samples[kSamples];
        for (int k = 0; k < kSamples; ++k)
            samples[k] = span->PointAt(static_cast<double>(k) / (kSamples - 1), tol);
        // Means no crossing. Real cuts are at most 0.8, so the test against 1.01 below tells them
        // apart.
        double cut = 2.0;
        for (const vdContour* other : group.GetContours()) {
            const bool own = other == &contour;
            int firstSample = 0;
            if (own && index == 0) {
                firstSample = 1;  // the first sample lies on the contour itself
                const vdSpan* junction = leadIn ? contour.GetLastSpan() : contour.GetFirstSpan();
                const auto* leadArc = dynamic_cast<const vdArcSpan*>(span);
                const auto* contourArc = dynamic_cast<const vdArcSpan*>(junction);
                if (leadArc && contourArc && ArcsRunAlike(*leadArc, *contourArc, leadIn)) {
                    // Both arcs are tangent and turn the same way, so the larger circle encloses
                    // the smaller. A lead of radius 50 on a contour arc of radius 20 therefore
                    // runs on the wrong side and is dropped.
                    if (std::fabs(contourArc->GetSignedRadius()) < std::fabs(leadArc->GetSignedRadius())) {
                        trimmed = true;
                        return nullptr;
                    }
                    // The two arcs hug each other near the junction, where samples may fall on
                    // either side. When the far end is on the right side, this contour is not
                    // sampled for crossings.
                    if (OnLeadSide(contour, span->GetEndXY(), leftSide))
                        continue;
                }
            }
            // What counts is a change against this first state, so a lead may lie inside or
            // outside the other contour as long as it stays there.
            const bool firstInside = other->ContainsPoint(samples[firstSample], 0.0);
            bool crossed = false;
            for (int k = firstSample + 1; k < kSamples; ++k) {
                if (other->ContainsPoint(samples[k], 0.0) != firstInside) {
                    // The crossing lies between samples k - 1 and k, and (k - 1)/10 never lies
                    // beyond the last good sample at (k - 1)/9: for k = 5 the cut is at 0.4, the
                    // sample at 0.444. The smallest cut over all contours wins.
                    cut = std::min(cut, (k - 1) / 10.0);
                    crossed = true;
                    break;
                }
            }
            // A lead that never crosses its own contour can still lie wholly on the wrong side; a
            // sample just past the middle decides.
            if (own && index == 0 && !crossed && !OnLeadSide(contour, samples[5], leftSide)) {
                trimmed = true;
                return nullptr;
            }
        }
        if (cut < 1.01) {
            // Spans after the cut one are dropped with it.
            trimmed = true;
            return CutLeadAt(*lead, index, cut, tol);
        }
        ++index;
    }
    return owned.release();
}

vdContour* mcLeadData::CutLeadAt(const vdContour& lead, int index, double fraction, double tolerance)
{
    auto result = std::make_unique<vdContour>(lead.GetTolerance());
    int i = 0;
    for (const vdSpan* span : lead.GetSpans()) {
        if (i < index) {
            if (!AppendClone(*result, *span))
                return nullptr;
        } else {
            const double length = SpanLength(*span, tolerance);
            const double part = fraction * length;
            // Cutting off less than a tolerance would leave a needless sliver, so the span stays
            // whole. At the other end, a kept part below the tolerance adds nothing: a cut at 0 on
            // the first span leaves no lead.
            if (length - part < tolerance) {
                if (!AppendClone(*result, *span))
                    return nullptr;
            } else if (part >= tolerance) {
                std::unique_ptr<vdSpan> piece = LeadingPiece(*span, fraction);
                if (!piece || !result->AddSpan(piece.get()))
                    return nullptr;
                piece.release();
            }
            break;
        }
        ++i;
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

// The version key, stored as an integer, is what marks an object as carrying lead settings.
bool mcHasLeadParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_mcldVersion", utParamInt);
}
