/*
 * Plans how a descent is spread along a contour and keeps the settings behind it. A single layout
 * table serves the parameter object and the registry, for reading as well as writing. PlanRamp
 * first rules out ramps too small to make, then tries the lead-in, then chooses between a two-way
 * and a one-way ramp, and last limits the length to the path.
 */
#include "toolpath/mcRampingData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/vdContour.h"
#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"

namespace {
bool StartsWithLeadIn(const vdContour& path)
{
    const vdSpan* first = path.GetFirstSpan();
    return first && (first->GetKind() == vdKindLeadInLine || first->GetKind() == vdKindLeadInArc);
}
}  // namespace

mcRampingData::mcRampingData()
{
    const double length = mcJobIsMetric() ? 100.0 : 4.0;
    m_rampingDistance = length;
    m_rampingAngleMaxDistance = length;
}

mcRecordLayout mcRampingData::Layout() const
{
    // The table holds writable pointers because loading fills the members through them; the const
    // writers share it, so the const has to be cast away here.
    auto* self = const_cast<mcRampingData*>(this);
    return {L"_mcrdVersion",
            Version,
            L"_mcrdInMM",
            {
                {L"_mcrdDoRamping", &self->m_doRamping},
                {L"_mcrdRampingType", &self->m_rampingType},
                {L"_mcrdRampingConstraint", &self->m_rampingConstraint},
                {L"_mcrdRampingDistance", &self->m_rampingDistance, true},
                {L"_mcrdRampingAngle", &self->m_rampingAngle},
                {L"_mcrdRampingAngleMaxDistance", &self->m_rampingAngleMaxDistance, true},
                {L"_mcrdRampOnLeadIn", &self->m_rampOnLeadIn},
            }};
}

bool mcRampingData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    mcWriteRecordKeys(*object, Layout());
    return true;
}

bool mcRampingData::ReadParameters(utParameterObject* object)
{
    // Without the version key nothing is read and the current values stay.
    if (!mcHasRampingParameters(object))
        return false;
    mcReadRecordKeys(*object, Layout(), Version);
    return true;
}

void mcRampingData::SaveToRegistry(const std::wstring& section) const
{
    mcSaveRecordToRegistry(section, Layout(), L"_mcrd", L"ramping");
}

void mcRampingData::LoadFromRegistry(const std::wstring& section)
{
    mcLoadRecordFromRegistry(section, Layout(), L"_mcrd", L"ramping");
}

bool mcRampingData::UsesWholeContour() const
{
    if (!m_doRamping)
        return false;
    return m_rampingType == mcRampSpiral ||
           (m_rampingType == mcRampStraight && m_rampingConstraint == 0 && !(m_rampingDistance > 0.0));
}

double mcRampingData::CheckedAngle()
{
    // A flat angle would never get down (and divide by a zero tangent): it counts as out of range.
    if (!(m_rampingAngle > 0.0 && m_rampingAngle <= 89.0))
        m_rampingAngle = 45.0;
    return m_rampingAngle;
}

bool mcRampingData::PlanRamp(const vdContour& path, double height, double tolerance, bool oneWay, mcRampPlan& plan)
{
    plan = mcRampPlan();
    if (!m_doRamping)
        return false;
    const bool mm = mcJobIsMetric();
    const double unit = mm ? 1.0 : mcMMToInch;
    const double pathLength = path.GetLength();
    // Written as negated comparisons so that a NaN length or height also ends in a straight
    // plunge.
    if (!(pathLength >= unit) || !(height >= 0.01 * unit))
        return false;

    // A lead-in takes precedence over the distance and angle settings. A zig-zag stays just short
    // of its end, 9.5 on a lead-in of 10, while the other types use all of it.
    if (m_rampOnLeadIn) {
        const double leadIn = path.GetLeadInLength(tolerance);
        if (leadIn > 0.0) {
            if (m_rampingType == mcRampZigZag) {
                plan.length = 0.95 * leadIn;
                plan.passes = 1;
                plan.twoWay = true;
            } else {
                plan.length = leadIn;
                plan.onLeadIn = true;
            }
            return true;
        }
    }

    const bool byAngle = m_rampingConstraint != 0;
    // Straight and spiral ramps turn two-way on an open path or one that starts with a lead-in,
    // unless oneWay is set; the zig-zag type stays two-way even then.
    if (m_rampingType == mcRampZigZag || (!oneWay && (!path.IsClosed() || StartsWithLeadIn(path)))) {
        plan.twoWay = true;
        plan.passes = 1;
        if (m_rampingType == mcRampSpiral) {
            plan.length = pathLength;
        } else if (!byAngle) {
            plan.length = m_rampingDistance > 0.0 ? m_rampingDistance : pathLength;
        } else {
            const double t = std::tan(CheckedAngle() * std::numbers::pi / 180.0);
            // The drop is shared by the way out and the way back, so a height of 10 at 45 degrees
            // needs legs of 5.
            const double half = 0.5 * height / t;
            const double maxLength = m_rampingAngleMaxDistance;
            if (!(maxLength > 0.0) || half <= maxLength) {
                plan.length = half;
            } else {
                // Each pass down and back drops 2 m t; a small remainder is shared by the others.
                plan.length = maxLength;
                const double perPass = 2.0 * maxLength * t;
                const double whole = std::floor(height / perPass);
                // The limit is applied before the cast, because converting a double too large for
                // an int is undefined.
                int n = whole > 1e6 ? 1000000 : static_cast<int>(whole);
                // With t = 1 and a longest leg of 2, a pass drops 4. A height of 10 leaves 2 after
                // two passes, more than 0.4, so a third is added; 8.3 leaves 0.3 and stays at two.
                if (height - n * perPass > 0.1 * perPass)
                    ++n;
                plan.passes = std::max(n, 1);
            }
        }
    } else {
        if (UsesWholeContour())
            plan.length = pathLength;
        else if (byAngle)
            plan.length = height / std::tan(CheckedAngle() * std::numbers::pi / 180.0);
        else
            plan.length = m_rampingDistance > 0.0 ? m_rampingDistance : pathLength;
    }
    // The ramp cannot be longer than the path: a distance of 100 on a contour 60 long becomes 60.
    plan.length = std::min(plan.length, pathLength);
    return true;
}

bool mcHasRampingParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_mcrdVersion", utParamInt);
}
