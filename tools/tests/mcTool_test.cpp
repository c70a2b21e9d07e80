#include <gtest/gtest.h>

#include "geometry/vdContour.h"
#include "tools/mcTool.h"

namespace {
// A V-bit of radius 5 whose cone rises 2 for every 1 of radius.
std::unique_ptr<mcTool> MakeVBit(bool metric)
{
    auto tool = std::make_unique<mcTool>(mcToolVBit, metric);
    EXPECT_TRUE(tool->SetProfilePolyline({{0, 0}, {5, 10}}));
    return tool;
}
}  // namespace

// The tables hold samples, so lookups between them are close, not exact.
TEST(mcTool, LookupsFollowTheProfileAndAnswerOutsideBeyondIt)
{
    auto tool = MakeVBit(true);
    EXPECT_FLOAT_EQ(tool->GetRadius(true), 5.0f);
    EXPECT_FLOAT_EQ(tool->GetHeight(true), 10.0f);
    EXPECT_NEAR(tool->GetHeightAtRadius(2.5f, true), 5.0f, 5e-3);
    EXPECT_NEAR(tool->GetRadiusAtHeight(5.0f, true), 2.5f, 2e-3);

    // Beyond the radius or above the profile the lookups say so, the profile answers count the tool
    // as a cylinder of its full size.
    EXPECT_EQ(tool->GetHeightAtRadius(5.5f, true), mcTool::kOutside);
    EXPECT_EQ(tool->GetRadiusAtHeight(10.5f, true), mcTool::kOutside);
    EXPECT_FLOAT_EQ(tool->GetProfileHeight(5.5f, true), 10.0f);
    EXPECT_FLOAT_EQ(tool->GetProfileRadius(10.5f, true), 5.0f);
    EXPECT_NEAR(tool->GetProfileHeight(1.0f, true), 2.0f, 2e-3);
}

TEST(mcTool, ConvertsToTheUnitsAsked)
{
    auto mm = MakeVBit(true);
    EXPECT_EQ(mm->GetRadius(false), 5.0f / 25.4f);
    // 0.1 inch is 2.54 mm, where the cone is 5.08 mm high: 0.2 inch.
    EXPECT_NEAR(mm->GetHeightAtRadius(0.1f, false), 0.2f, 2e-4);
    EXPECT_NEAR(mm->GetProfileRadius(0.2f, false), 0.1f, 2e-4);

    mcTool inch(mcToolEndMill, false);
    inch.SetCuttingData(0.1, 0.2, 0.0);
    EXPECT_NEAR(inch.GetStepdown(true), 2.54f, 1e-6);
    EXPECT_NEAR(inch.GetStepover(true), 5.08f, 1e-6);
    EXPECT_FLOAT_EQ(inch.GetStepdown(false), 0.1f);
}

TEST(mcTool, ClearStepoverFallsBackToTheStepover)
{
    mcTool tool(mcToolEndMill, true);
    tool.SetCuttingData(1.0, 2.0, 0.0);
    EXPECT_FLOAT_EQ(tool.GetClearStepover(true), 2.0f);
    tool.SetCuttingData(1.0, 2.0, -1.0);
    EXPECT_FLOAT_EQ(tool.GetClearStepover(true), 2.0f);
    tool.SetCuttingData(1.0, 2.0, 3.0);
    EXPECT_FLOAT_EQ(tool.GetClearStepover(true), 3.0f);
    EXPECT_NEAR(tool.GetClearStepover(false), 3.0 * 0.03937007874, 1e-7);
}

TEST(mcTool, FlatRadiusByKind)
{
    struct Case {
        int kind;
        double expected;
    };
    const Case cases[] = {
        {mcToolEndMill, 3.0}, {mcToolEngraving, 0.5}, {mcToolBallNose, 0.0}, {mcToolVBit, 0.0}, {mcToolDrill, 0.0},
    };
    for (const Case& c : cases) {
        mcTool tool(c.kind, true);
        ASSERT_TRUE(tool.SetProfilePolyline({{0, 0}, {3, 0}, {3, 10}}));
        tool.SetFlatTipRadius(0.5f);
        EXPECT_DOUBLE_EQ(tool.GetFlatRadius(true), c.expected) << "kind " << c.kind;
    }
}

TEST(mcTool, AProfileThatCannotBeSampledLeavesNoTables)
{
    mcTool tool(mcToolForm, true);
    EXPECT_FALSE(tool.SetProfilePolyline({{1, 1}}));
    EXPECT_FALSE(tool.HasTables());
    EXPECT_EQ(tool.GetHeightAtRadius(0.0f, true), mcTool::kOutside);
    // A profile must start on the tip: one that floats above it gives no radius table.
    EXPECT_FALSE(tool.SetProfilePolyline({{0, 1}, {2, 3}}));
    EXPECT_FALSE(tool.HasTables());
}

TEST(mcTool, CurvedProfileIsKeptFlattenedAndSampled)
{
    // A bullet shape: a cubic from the tip out to radius 3 at height 3.
    vdContour shape(0, 0.01);
    ASSERT_TRUE(shape.AddBezier(gePoint2(0, 0), gePoint2(3, 3), gePoint2(2, 0), gePoint2(3, 1)));
    mcTool tool(mcToolForm, true);
    ASSERT_TRUE(tool.SetProfile(geSpanProfile::CreateFromContour(&shape)));
    ASSERT_TRUE(tool.GetProfile());
    EXPECT_FALSE(tool.GetProfile()->HasBezier());
    EXPECT_GT(tool.GetProfile()->GetCount(), 4);
    EXPECT_NEAR(tool.GetRadius(true), 3.0f, 1e-3);
    // The steep end keeps the lowest height in its last sample, so the height falls a little short.
    EXPECT_GT(tool.GetHeight(true), 2.5f);
    EXPECT_LE(tool.GetHeight(true), 3.0f);
    // Rising all the way: a height further out is higher.
    EXPECT_LT(tool.GetHeightAtRadius(1.0f, true), tool.GetHeightAtRadius(2.0f, true));
    EXPECT_FALSE(tool.SetProfile(nullptr));
    EXPECT_FALSE(tool.HasTables());
}
