#include "toolpath/mcToolpathBuildingBlocks.h"

#include <algorithm>
#include <cmath>

#include "tools/mcTool.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcToolpathParameterData.h"

namespace {
constexpr int kEndMill = 1;
constexpr int kDiamondDrag = 9;
}  // namespace

double mcGetSecondToolInset(const mcTool* carvingTool, double cutDepth, bool metric)
{
    if (!carvingTool)
        return 0.0;
    const double flat = carvingTool->GetFlatRadius(metric);
    double inset = 0.0;
    if (carvingTool->GetKind() != kEndMill)
        inset = static_cast<double>(carvingTool->GetProfileRadius(static_cast<float>(std::fabs(cutDepth)), metric)) - flat;
    if (flat > 0.0)
        inset += 0.8 * carvingTool->GetStepover(metric);
    return inset;
}

void mcCalculatePassDepths(mcToolpathDepths& depths, const mcToolpathParameterData& record, double cutDepth,
                           const mcTool* tool, bool metric)
{
    if (!tool)
        return;
    float stepdown = tool->GetStepdown(metric);
    if (tool->GetKind() == kDiamondDrag)
        stepdown = 9999.99f;
    else if (!(stepdown > 0.0f))
        return;
    depths.SetStartDepth(record.m_startDepth);
    if (record.m_doEngraving && record.m_useNoseCone != 0) {
        const int n = std::max(1, static_cast<int>(record.m_numNoseConePasses));
        const double step = std::min(cutDepth, record.m_noseConeDepth) / n;
        for (int k = n - 1; k >= 1; --k)
            depths.AddDepth(cutDepth - k * step);
        depths.AddDepth(cutDepth);
        return;
    }
    depths.CalculateFromStepdown(cutDepth, stepdown, false);
}
