/*
 * Keeps a position on a polyline as three values that must change together: the segment index, the
 * distance from the curve's start and the distance inside the segment. The total distance less the
 * distance inside gives the start of the current segment, and Advance begins its search from
 * there. The normal is worked out on demand and kept until the next move clears it.
 */
#include "text/txtCurveWalker.h"

#include <algorithm>
#include <cmath>

#include "text/txtBaseCurve.h"

// A null curve is accepted for a placeholder that is assigned over later. GetPoint and GetNormal
// read the curve without a test, so they must not be called before that.
txtCurveWalker::txtCurveWalker(const txtBaseCurve* curve, double offset, int mode) : m_curve(curve), m_offset(offset)
{
    Reset(0.0, mode);
}

void txtCurveWalker::ToStart()
{
    m_segment = 0;
    m_distance = 0.0;
    m_inSegment = 0.0;
}

void txtCurveWalker::ToEnd()
{
    const auto& lengths = m_curve->GetLengths();
    if (lengths.empty()) {
        ToStart();
        return;
    }
    m_segment = static_cast<int32_t>(lengths.size()) - 1;
    m_distance = m_curve->GetTotalLength();
    m_inSegment = lengths.back();
}

bool txtCurveWalker::Reset(double distance, int mode)
{
    if (!m_curve)
        return false;
    m_normal = gePoint2();
    switch (mode) {
    case atStart:
        ToStart();
        break;
    case atEnd:
        ToEnd();
        break;
    case atMiddle:
        ToStart();
        Advance(m_curve->GetTotalLength() / 2.0, false);
        break;
    default:
        return false;
    }
    // The move is clamped, not wrapped: on a curve of length 10, starting at the middle with
    // distance -8 leaves the walker at the start and returns false.
    return Advance(distance, false);
}

bool txtCurveWalker::Advance(double x, bool wrap)
{
    // The kept normal belongs to the old position, so it is dropped before any early return.
    m_normal = gePoint2();
    if (x == 0.0)
        return true;
    if (!m_curve || !std::isfinite(x))
        return false;
    const double total = m_curve->GetTotalLength();
    const auto& lengths = m_curve->GetLengths();
    if (total <= 0.0 || lengths.empty())
        return false;
    const int32_t last = static_cast<int32_t>(lengths.size()) - 1;
    double target = m_distance + x;
    if (x > 0.0) {
        if (target > total) {
            if (!wrap) {
                ToEnd();
                return false;
            }
            if (total < 1e-6)
                return false;
            // The part past the end continues from the start, so text on a closed curve runs on
            // without a gap or an overlap where it passes the start.
            // fmod, not repeated subtraction: a huge step from a damaged file must not hang.
            target = std::fmod(target, total);
            // The loop below only goes forward, so it has to begin at segment 0. With lengths 4
            // and 6, a step of 5 from distance 8 gives 13, wraps to 3 and ends 3 into segment 0.
            ToStart();
        }
        double segStart = m_distance - m_inSegment;
        // The test against the last index keeps rounding in the summed lengths from running off
        // the end of the array.
        while (m_segment < last && target > segStart + lengths[static_cast<size_t>(m_segment)]) {
            segStart += lengths[static_cast<size_t>(m_segment)];
            ++m_segment;
        }
        m_inSegment = target - segStart;
        m_distance = target;
        return true;
    }
    if (target < 0.0) {
        if (!wrap) {
            ToStart();
            return false;
        }
        if (total < 1e-6)
            return false;
        // fmod keeps the sign of its first argument: on a length of 10, a target of -13 becomes
        // -3, and adding the total gives 7.
        target = std::fmod(target, total);
        if (target < 0.0)
            target += total;
        ToEnd();
    }
    double segStart = m_distance - m_inSegment;
    // A target exactly on a joint stays at the start of the later segment, while a forward walk
    // stops at the end of the earlier one. The normal at a joint thus depends on the direction of
    // arrival.
    while (target < segStart) {
        if (m_segment == 0) {
            ToStart();
            return false;
        }
        --m_segment;
        segStart -= lengths[static_cast<size_t>(m_segment)];
    }
    m_inSegment = target - segStart;
    m_distance = target;
    return true;
}

gePoint2 txtCurveWalker::GetNormal()
{
    if (!m_normal.IsUnset())
        return m_normal;
    const auto& points = m_curve->GetPoints();
    const size_t i = static_cast<size_t>(m_segment);
    if (i + 1 >= points.size()) {
        m_normal = gePoint2(0.0, 1.0);
        return m_normal;
    }
    gePoint2 d = points[i + 1] - points[i];
    // A segment this short has no dependable direction, so the normal of a left-to-right line is
    // used.
    if (d.LengthSquared() < 1e-15) {
        m_normal = gePoint2(0.0, 1.0);
        return m_normal;
    }
    d.Normalise();
    // A quarter turn to the left: direction (1, 0) gives the normal (0, 1).
    m_normal = gePoint2(-d.y, d.x);
    return m_normal;
}

gePoint2 txtCurveWalker::GetPoint()
{
    const auto& points = m_curve->GetPoints();
    const auto& lengths = m_curve->GetLengths();
    const size_t i = static_cast<size_t>(m_segment);
    if (points.empty())
        return {};
    if (i + 1 >= points.size())
        return points.back();
    const double t = std::clamp(m_inSegment / lengths[i], 0.0, 1.0);
    gePoint2 p = points[i] + (points[i + 1] - points[i]) * t;
    if (m_offset != 0.0)
        p += GetNormal() * m_offset;
    return p;
}
