/*
 * Turns a largest clearance, a depth and two borrowed tools into the numbers of each pass. The
 * shaping levels are worked out once, in the constructor, and kept in m_levels, where GetCarvePass
 * finds them; the clearance passes are derived from the stepdown on each call, so GetPassCount and
 * GetPassDepth must share one rounding rule. The queries call the tools again, so both must
 * outlive the planner.
 */
#include "tools/vdCarvePassPlanner.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdVoronoiBridge.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"

namespace {
// Lookups of the clearance tool beyond its profile answer this.
constexpr double kBeyondProfile = 99999.0;

float F(double v) { return static_cast<float>(v); }
}  // namespace

vdCarvePassPlanner::vdCarvePassPlanner(vdVoronoiBridge* bridge, double depth, const mcTool* shaping,
                                       const mcTool* clearance)
    : vdCarvePassPlanner(bridge ? bridge->GetMaxClearance() : 0.0, bridge ? bridge->IsMetric() : true, depth, shaping,
                         clearance)
{
}

vdCarvePassPlanner::vdCarvePassPlanner(double largestClearance, bool metric, double depth, const mcTool* shaping,
                                       const mcTool* clearance)
    : m_metric(metric), m_largestClearance(largestClearance), m_depth(depth), m_shaping(shaping),
      m_clearance(clearance)
{
    if (m_shaping)
        ComputeLevels();
}

void vdCarvePassPlanner::ComputeLevels()
{
    double d = m_depth;
    if (d <= 0.0)
        d = m_shaping->GetProfileHeight(F(m_largestClearance), m_metric);
    if (!(d > 0.0))
        return;
    const double e = m_shaping->GetStepdown(m_metric);
    // A zero step would never move the level on, and the loop below would append without end.
    if (e <= 0.0)
        return;
    const double s = std::min(e, d);
    double level = 0.0;
    // Depth 1.2 with stepdown 0.5 gives 0.5, 1.0 and 1.2: the overshoot to 1.5 makes the
    // difference negative, so it snaps to the depth as well. Setting next to d exactly also ends
    // the loop.
    while (level < d) {
        double next = level + s;
        // A remainder below 1 % of the step goes into the last pass.
        if (d - next < 0.01 * s)
            next = d;
        m_levels.push_back(next);
        level = next;
    }
}

double vdCarvePassPlanner::GetLevel(int i) const
{
    if (i < 0 || i >= GetLevelCount())
        return 0.0;
    return m_levels[static_cast<size_t>(i)];
}

int vdCarvePassPlanner::GetPassCount() const
{
    if (!m_clearance || m_depth <= 0.0)
        return 0;
    double s = m_clearance->GetStepdown(m_metric);
    // A tool without a stepdown goes down in one pass.
    if (s <= 0.0 || s > m_depth)
        s = m_depth;
    // Depth 1.0 at step 0.3 leaves 0.1 after 3 passes, so there are 4; depth 0.902 leaves 0.002,
    // under the limit of 0.003, so there are 3.
    int k = static_cast<int>(std::floor(m_depth / s));
    if (m_depth - k * s > 0.01 * s)
        ++k;
    return std::max(k, 1);
}

double vdCarvePassPlanner::GetPassDepth(int i) const
{
    if (!m_clearance)
        return m_depth;
    const double s = m_clearance->GetStepdown(m_metric);
    if (s <= 0.0)
        return m_depth;
    const double d = s * (i + 1);
    // The limit of GetPassCount seen from the other side: at depth 0.902 and step 0.3, pass 2
    // comes to 0.9, above 0.899, and becomes 0.902. An index past the last pass also gives the
    // full depth.
    return m_depth - 0.01 * s < d ? m_depth : d;
}

bool vdCarvePassPlanner::GetCarvePass(int i, double& level, double& offset, double& ringStep, int& ringCount,
                                      double& clearanceOffset, double& clearanceInset, bool& isLast) const
{
    const int n = GetLevelCount();
    if (!m_shaping || i < 0 || i >= n)
        return false;
    isLast = i == n - 1;
    level = m_levels[static_cast<size_t>(i)];
    offset = m_shaping->GetProfileRadius(F(level), m_metric);
    double step = isLast ? m_shaping->GetStepover(m_metric) : m_shaping->GetClearStepover(m_metric);
    ringStep = step;

    // Rings from the offset inwards until the region is full (the last ring may lie beyond).
    auto fillRings = [&] {
        // A clearance of 2.1, offset 0.5 and step 0.25 give floor(6.4) + 2 = 8 rings.
        ringCount = m_largestClearance < offset || step <= 0.0
                        ? 0
                        : static_cast<int>(std::floor((m_largestClearance - offset) / step)) + 2;
    };

    if (!m_clearance) {
        clearanceOffset = 0.0;
        clearanceInset = 0.0;
        fillRings();
        return true;
    }

    double r2 = m_clearance->GetFlatRadius(m_metric);
    if (r2 == 0.0)
        r2 = m_clearance->GetRadius(m_metric);
    const double deepest = m_levels.back();
    double m = m_shaping->GetProfileRadius(F(deepest), m_metric);
    if (m_shaping->GetKind() == mcToolEndMill)
        m *= 0.1;
    clearanceOffset = m + r2;
    if (clearanceOffset >= m_largestClearance) {
        // No room for the clearance tool: the shaping tool clears the whole inside.
        clearanceOffset = 0.0;
        clearanceInset = 0.0;
        fillRings();
        return true;
    }
    const double stepover = m_shaping->GetStepover(m_metric);
    // This leaves the clearance tool's radius less the stepover, such as 1.5 - 0.4 = 1.1; a
    // stepover as large as that radius is used itself instead.
    clearanceInset = clearanceOffset - m - stepover;
    if (clearanceInset <= 0.0)
        clearanceInset = stepover;
    if (isLast) {
        ringCount = 0;
        return true;
    }
    // The band between this level's offset and the deepest level's, in rings of equal width.
    const double w = m_shaping->GetProfileRadius(F(deepest), m_metric) - offset;
    if (w <= step / 4.0)
        return true;
    // A band of 1.1 at step 0.25 leaves 0.1 after 4 rings, more than a quarter step, so it gets 5
    // rings of 0.22; a band of 1.05 keeps 4, widened to 0.2625.
    int k = static_cast<int>(std::floor(w / step));
    if (w - k * step > step / 4.0)
        ++k;
    k = std::max(k, 1);
    ringCount = k;
    ringStep = w / k;
    return true;
}

bool vdCarvePassPlanner::GetClearancePass(int i, double& depth, double& offset, double& step) const
{
    if (!m_clearance || m_depth <= 0.0) {
        depth = 0.0;
        offset = 0.0;
        step = kNoStep;
        return false;
    }
    depth = GetPassDepth(i);
    const double tip = m_clearance->GetFlatRadius(m_metric);
    double d = 0.0;
    if (!m_shaping) {
        double r = m_clearance->GetRadiusAtHeight(F(depth), m_metric);
        if (r > kBeyondProfile)
            r = m_clearance->GetRadius(m_metric);
        d = r - tip;
    } else if (m_shaping->GetKind() == mcToolEndMill) {
        d = 0.1 * m_shaping->GetProfileRadius(F(depth), m_metric);
    } else {
        const double r = m_shaping->GetProfileRadius(F(depth), m_metric);
        d = r;
        if (i < GetPassCount() - 1) {
            // Above the last pass the clearance tool stays a stepover off the shaping tool's wall.
            const double shapingTip = m_shaping->GetFlatRadius(m_metric);
            const double lastDepth = GetPassDepth(GetPassCount() - 1);
            const double most = m_shaping->GetProfileRadius(F(lastDepth), m_metric) - shapingTip;
            // With a clear stepover of 0.25 and a pointed V-bit of radius 0.6 here and 1.5 at the
            // last depth, d is 0.85; near the bottom the cap of 1.5 takes over.
            d = std::min(m_shaping->GetClearStepover(m_metric) + (r - shapingTip), most);
        }
    }
    offset = d + tip;
    // The radius replaces the whole offset here, so d has no part in it, with or without a shaping
    // tool.
    if (tip == 0.0 && m_clearance->GetKind() == mcToolBallNose)
        offset = m_clearance->GetRadius(m_metric);
    step = m_clearance->GetStepover(m_metric);
    return true;
}
