/*
 * Checks how an info record is filled from a toolpath and how single move points are wrapped round
 * a rotary axis. Both tests change program-wide state, the job's block in one and the rotary wrap
 * in the other, and put it back as their last step so that later tests start clean.
 */
#include "toolpath/mcToolpathInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcMovePoint.h"
#include "toolpath/mcToolpath.h"

TEST(ToolpathInfo, FillsFromTheToolpathItsToolAndTheBlockItStandsOn)
{
    // The toolpath's job has Z 0 on the table; the program's block is another.
    mcMaterialBlock job;
    ASSERT_TRUE(job.Define(true, 600, 400, 18, 0, {0, 0}, mcMaterialBlock::ZTable));
    // Kept by value because the call below redefines the shared block in place. A size of 20
    // instead of 600 further down would show that the wrong block was read.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(GetJobMaterialBlock().Define(false, 20, 10, 1, 0, {0, 0}, mcMaterialBlock::ZSurface));
    mcToolpathPosData pos;
    pos.SetUnits(true);
    pos.SetMaterial(&job);
    pos.m_safeZGap = 5.0;
    pos.m_homeX = 12.0f;
    mcToolData data;
    data.SetInMM(true);
    data.SetFeedRate(1500.0);
    mcToolpath tp(L"Profile \u00e9", new mcEndMillTool(data), pos, nullptr);
    tp.SetNotes(L"deep");

    mcToolpathInfo info;
    EXPECT_FALSE(info.SetFromToolpath(nullptr));
    ASSERT_TRUE(info.SetFromToolpath(&tp));
    EXPECT_EQ(info.toolpathName, "Profile \xe9");
    EXPECT_EQ(info.toolpathNotes, "deep");
    EXPECT_TRUE(info.jobMetric);
    // With Z 0 on the table the surface lies at 18, and the gap of 5 above it gives 23.
    EXPECT_EQ(info.position.GetSafeZ(), 23.0);
    EXPECT_EQ(info.position.homeX, 12.0f);
    EXPECT_EQ(info.tool.GetFeedRate(), 1500.0);
    EXPECT_EQ(info.materialMax[0] - info.materialMin[0], 600.0);
    EXPECT_EQ(info.materialMax[2], 18.0);
    EXPECT_EQ(info.material.GetZOriginMode(), mcMaterialBlock::ZTable);

    // Refilled from a toolpath without a tool: it fails, the name is taken, the old tool data stay.
    mcToolpath bare(L"Bare", nullptr, pos, nullptr);
    EXPECT_FALSE(info.SetFromToolpath(&bare));
    EXPECT_EQ(info.toolpathName, "Bare");
    EXPECT_EQ(info.tool.GetFeedRate(), 1500.0);
    GetJobMaterialBlock() = saved;
}

TEST(ToolpathInfo, MovePointsWrapLikeCoordinates)
{
    mcMaterialBlock block;
    ASSERT_TRUE(block.Define(false, 10.0, 6.0, 2.0, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZTable));
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapY, block, 0.0));
    // The block is 2 thick, so one turn is about 6.2832 of Y; 3.1416 is half of that, hence 180
    // degrees.
    mcMovePoint p{1.0f, 3.1416f, 0.5f, 0.0f};
    ASSERT_TRUE(mcRotaryWrapPoint(p));
    EXPECT_NEAR(p.a, 180.0f, 1e-3);
    EXPECT_EQ(p.y, 0.0f);
    mcMovePoint d{1.0f, 0.0f, 2.0f, 0.0f};
    ASSERT_TRUE(mcRotaryWrapPointForDisplay(d));
    EXPECT_EQ(d.a, 0.0f);
    EXPECT_NEAR(d.z, 2.0f, 1e-5);  // a quarter turn up from -Y round the axis
    mcResetRotaryWrap();
}
