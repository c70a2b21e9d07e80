#include "toolpath/mcToolpathBuildingBlocks.h"

#include <gtest/gtest.h>

#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcToolpathParameterData.h"

namespace {
mcToolData Data(double diameter, double stepdown, double stepover)
{
    mcToolData d;
    d.SetInMM(true);
    d.SetToolDia(diameter);
    d.SetStepdown(stepdown);
    d.SetStepover(stepover);
    return d;
}
}  // namespace

TEST(ToolpathBuildingBlocks, SecondToolInsetFollowsTheCarvingToolsShape)
{
    EXPECT_EQ(mcGetSecondToolInset(nullptr, 5, true), 0.0);
    const mcEndMillTool mill(Data(6, 2, 3));
    EXPECT_NEAR(mcGetSecondToolInset(&mill, 5, true), 2.4, 1e-6);
    const mcVBitTool vbit(90, Data(12, 2, 3));
    // A 90-degree V-bit has radius equal to its height: no flat, nothing added.
    EXPECT_NEAR(mcGetSecondToolInset(&vbit, -2, true), vbit.GetProfileRadius(2.0f, true), 1e-6);
    EXPECT_GT(mcGetSecondToolInset(&vbit, 2, true), 1.0);
}

TEST(ToolpathBuildingBlocks, PassDepthsFromNoseConeStepdownOrOnePass)
{
    mcToolpathParameterData record;
    record.m_doEngraving = true;
    record.m_useNoseCone = 1;
    record.m_noseConeDepth = 3;
    record.m_startDepth = 0.5;
    const mcEndMillTool mill(Data(6, 4, 3));
    struct Case {
        double cut;
        int passes;
        std::vector<double> want;
    };
    for (const Case& c : {Case{10, 3, {8, 9, 10}}, Case{2, 2, {1, 2}}, Case{4, 0, {4}}}) {
        record.m_numNoseConePasses = c.passes;
        mcToolpathDepths d;
        mcCalculatePassDepths(d, record, c.cut, &mill, true);
        ASSERT_EQ(d.GetCount(), static_cast<int>(c.want.size())) << c.cut;
        for (int i = 0; i < d.GetCount(); ++i)
            EXPECT_NEAR(d.GetPassDepth(i), c.want[static_cast<size_t>(i)], 1e-9);
        EXPECT_EQ(d.GetStartDepth(), 0.5);
    }

    record.m_useNoseCone = 0;
    mcToolpathDepths bySteps;
    mcCalculatePassDepths(bySteps, record, 10, &mill, true);
    EXPECT_EQ(bySteps.GetCount(), 3);
    EXPECT_NEAR(bySteps.GetLastDepth(), 10.5, 1e-9);

    // A stepdown of 0 changes nothing, not even the start depth.
    const mcEndMillTool flatOut(Data(6, 0, 3));
    mcToolpathDepths kept;
    kept.AddDepth(1);
    kept.SetStartDepth(7);
    mcCalculatePassDepths(kept, record, 10, &flatOut, true);
    EXPECT_EQ(kept.GetCount(), 1);
    EXPECT_EQ(kept.GetStartDepth(), 7);

    // A diamond drag tool reaches the depth in one pass whatever its stepdown.
    const mcDiamondDragTool drag(0.5, 90, Data(3, 0, 1));
    mcToolpathDepths once;
    mcCalculatePassDepths(once, record, 10, &drag, true);
    ASSERT_EQ(once.GetCount(), 1);
    EXPECT_NEAR(once.GetPassDepth(0), 10, 1e-9);
}
