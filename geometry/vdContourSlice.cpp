/*
 * Turns a run of contour spans into evenly spaced points and answers lookups from them. Build
 * copies the spans into a temporary contour, flattens and if asked reverses it, then walks it in
 * equal steps; the source contour is not altered. PointAt and IsEqual read only the stored
 * samples, count and step length, so Build must succeed first.
 */
#include "geometry/vdContourSlice.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"

namespace {
// Beyond this a stored resolution is not a side anyone drew: refuse it rather than allocate for it.
constexpr int kMaxResolution = 10000;
}  // namespace

bool vdContourSlice::Build(const vdContour* contour, int firstSpan, int lastSpan, bool reverse, int resolution)
{
    // Cleared before any check, so a failed Build leaves an empty slice rather than the previous
    // side.
    m_samples.clear();
    m_count = 0;
    m_stepLength = 0.0;
    if (!contour || contour->IsEmpty() || contour->IsPoint() || lastSpan < firstSpan || firstSpan < 0
        || lastSpan >= contour->GetSpanCount())
        return false;
    vdContour side(0, contour->GetTolerance());
    for (int i = firstSpan; i <= lastSpan; ++i) {
        vdSpan* copy = contour->GetSpan(i)->Clone();
        if (!copy || !side.AddSpan(copy)) {
            // A copy the contour did not accept still belongs to this function.
            delete copy;
            return false;
        }
    }
    // Lines only, so that the carriage steps along the same flattening the samples come from.
    if (!side.Linearise(contour->GetTolerance(), false) || side.IsEmpty() || side.IsPoint())
        return false;
    if (reverse)
        side.Reverse();
    vdContour* work = &side;

    // A single line needs no resampling, so resolution is not even checked here; the end is stored
    // twice to match the layout PointAt expects.
    if (work->GetSpanCount() == 1) {
        const gePoint2 s = work->GetStartPoint().XY(), e = work->GetEndPoint().XY();
        m_count = 1;
        m_stepLength = (e - s).Length();
        m_samples = {s, e, e};
        return true;
    }
    const double length = work->GetLength();
    if (!(length >= 1e-8) || resolution <= 0 || resolution > kMaxResolution)
        return false;
    m_count = resolution;
    // A length of 50 at resolution 100 gives steps of 0.5 and 102 stored samples.
    m_stepLength = length / resolution;
    m_samples.reserve(static_cast<size_t>(resolution) + 2);
    vdContourCarriage carriage(0, 0.0);
    m_samples.push_back(carriage.GetPoint(work));
    for (int i = 0; i < resolution; ++i) {
        // The last step may fall a rounding short of the end; the exact end replaces it below.
        carriage.MoveBy(work, m_stepLength);
        m_samples.push_back(carriage.GetPoint(work));
    }
    m_samples.back() = work->GetEndPoint().XY();
    m_samples.push_back(m_samples.back());
    return true;
}

gePoint2 vdContourSlice::PointAt(double t) const
{
    if (m_samples.empty())
        return {};
    t = std::clamp(t, 0.0, 1.0);
    // With 4 intervals, t = 0.6 gives a = 2.4: 0.4 of the way from sample 2 to sample 3. At t = 1
    // the index is 4 and sample 5, the repeated end, keeps the second read in range.
    const double a = t * m_count;
    const int i = std::min(static_cast<int>(std::floor(a)), m_count);
    const double f = a - i;
    const gePoint2& p = m_samples[static_cast<size_t>(i)];
    const gePoint2& q = m_samples[static_cast<size_t>(i) + 1];
    return p + (q - p) * f;
}

bool vdContourSlice::IsEqual(const vdContourSlice* other, double tol) const
{
    if (!other || m_samples.empty() || other->m_samples.empty() || m_count != other->m_count
        || m_stepLength != other->m_stepLength)
        return false;
    for (int i = 0; i < m_count; ++i)
        if (!gePoint2::IsNear(m_samples[static_cast<size_t>(i)], other->m_samples[static_cast<size_t>(i)], tol))
            return false;
    return true;
}
