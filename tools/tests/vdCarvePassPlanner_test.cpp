#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/vdCarvePassPlanner.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"

namespace vdCarvePassPlanner_test {

namespace {
mcToolData Cutting(double diameter, double stepdown, double stepover, double clearStepover = 0.0)
{
    mcToolData d;
    d.SetInMM(true);
    d.SetToolDia(diameter);
    d.SetStepdown(stepdown);
    d.SetStepover(stepover);
    d.SetClearStepover(clearStepover);
    d.SetName("test");
    return d;
}

// A 90-degree V-bit of radius 5: its cutting radius equals its depth.
std::unique_ptr<mcTool> VBit(double stepdown, double stepover, double clearStepover = 0.0)
{
    return std::make_unique<mcVBitTool>(90.0, Cutting(10.0, stepdown, stepover, clearStepover));
}

// A flat end mill of radius 1.5 with flutes 20 long.
std::unique_ptr<mcTool> EndMill(double stepdown, double stepover)
{
    return std::make_unique<mcEndMillTool>(Cutting(3.0, stepdown, stepover), 20.0);
}

std::vector<double> Levels(const vdCarvePassPlanner& p)
{
    std::vector<double> out;
    for (int i = 0; i < p.GetLevelCount(); ++i)
        out.push_back(p.GetLevel(i));
    return out;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}
}  // namespace

TEST(vdCarvePassPlanner, ClearancePassesEndExactlyAtTheDepth)
{
    struct Case {
        double depth;
        std::vector<double> passes;
    };
    // A remainder below 1 % of the step goes into the last pass.
    const Case cases[] = {
        {1.0, {0.3, 0.6, 0.9, 1.0}},
        {0.902, {0.3, 0.6, 0.902}},
        {0.9, {0.3, 0.6, 0.9}},
        {0.2, {0.2}},
    };
    auto clear = EndMill(0.3, 1.0);
    for (const Case& c : cases) {
        vdCarvePassPlanner p(10.0, true, c.depth, nullptr, clear.get());
        std::vector<double> got;
        for (int i = 0; i < p.GetPassCount(); ++i)
            got.push_back(p.GetPassDepth(i));
        SCOPED_TRACE(c.depth);
        ExpectNear(got, c.passes, 1e-6);
    }
}

TEST(vdCarvePassPlanner, ClearanceToolWithoutStepdownGoesDownOnce)
{
    auto clear = EndMill(0.0, 1.0);
    vdCarvePassPlanner p(10.0, true, 2.5, nullptr, clear.get());
    ASSERT_EQ(p.GetPassCount(), 1);
    EXPECT_DOUBLE_EQ(p.GetPassDepth(0), 2.5);
}

TEST(vdCarvePassPlanner, NoClearancePassesWithoutToolOrDepth)
{
    auto clear = EndMill(0.3, 1.0);
    const vdCarvePassPlanner noTool(10.0, true, 1.0, nullptr, nullptr);
    const vdCarvePassPlanner noDepth(10.0, true, 0.0, nullptr, clear.get());
    for (const vdCarvePassPlanner* p : {&noTool, &noDepth}) {
        EXPECT_EQ(p->GetPassCount(), 0);
        double depth = -1, offset = -1, step = -1;
        EXPECT_FALSE(p->GetClearancePass(0, depth, offset, step));
        EXPECT_EQ(depth, 0.0);
        EXPECT_EQ(offset, 0.0);
        EXPECT_EQ(step, 99999.99);
    }
}

TEST(vdCarvePassPlanner, ShapingLevelsMergeASmallRemainderIntoTheLast)
{
    struct Case {
        double depth;
        double largestClearance;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {1.2, 10.0, {0.5, 1.0, 1.2}},
        {1.004, 10.0, {0.5, 1.004}},
        {0.3, 10.0, {0.3}},
        // No depth given: as deep as the V-bit must go to reach the largest clearance.
        {0.0, 1.4, {0.5, 1.0, 1.4}},
        {-1.0, 1.4, {0.5, 1.0, 1.4}},
    };
    auto vbit = VBit(0.5, 0.4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const vdCarvePassPlanner p(c.largestClearance, true, c.depth, vbit.get(), nullptr);
        ExpectNear(Levels(p), c.levels, 2e-3);
        EXPECT_EQ(p.GetLevel(-1), 0.0);
        EXPECT_EQ(p.GetLevel(p.GetLevelCount()), 0.0);
    }
}

TEST(vdCarvePassPlanner, NoLevelsWithoutStepdownOrDepth)
{
    auto flatStep = VBit(0.0, 0.4);
    auto vbit = VBit(0.5, 0.4);
    const vdCarvePassPlanner noStep(5.0, true, 1.0, flatStep.get(), nullptr);
    const vdCarvePassPlanner nothingToReach(0.0, true, 0.0, vbit.get(), nullptr);
    for (const vdCarvePassPlanner* p : {&noStep, &nothingToReach}) {
        EXPECT_EQ(p->GetLevelCount(), 0);
        double level, offset, step, co, ci;
        int rings = 0;
        bool last = false;
        EXPECT_FALSE(p->GetCarvePass(0, level, offset, step, rings, co, ci, last));
    }
}

TEST(vdCarvePassPlanner, CarvePassesWithoutClearanceToolFillTheRegion)
{
    // Stepover 0.4 on the last level, clearance stepover 0.25 above it.
    auto vbit = VBit(0.5, 0.4, 0.25);
    const vdCarvePassPlanner p(2.1, true, 1.2, vbit.get(), nullptr);
    ASSERT_EQ(p.GetLevelCount(), 3);
    struct Want {
        double level, step;
        int rings;
        bool last;
    };
    // Rings: floor((largest clearance - offset) / step) + 2, the offset being the level for this bit.
    const Want want[] = {{0.5, 0.25, 8, false}, {1.0, 0.25, 6, false}, {1.2, 0.4, 4, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        double level, offset, step, co = -1, ci = -1;
        int rings = -1;
        bool last = !want[i].last;
        ASSERT_TRUE(p.GetCarvePass(i, level, offset, step, rings, co, ci, last));
        EXPECT_NEAR(level, want[i].level, 2e-3);
        EXPECT_NEAR(offset, want[i].level, 2e-3);
        EXPECT_NEAR(step, want[i].step, 1e-6);
        EXPECT_EQ(rings, want[i].rings);
        EXPECT_EQ(last, want[i].last);
        EXPECT_EQ(co, 0.0);
        EXPECT_EQ(ci, 0.0);
    }
}

TEST(vdCarvePassPlanner, RegionNarrowerThanTheOffsetGetsNoRings)
{
    auto vbit = VBit(0.5, 0.4);
    const vdCarvePassPlanner p(0.7, true, 1.0, vbit.get(), nullptr);
    double level, offset, step, co, ci;
    int rings = -1;
    bool last;
    ASSERT_TRUE(p.GetCarvePass(0, level, offset, step, rings, co, ci, last));
    EXPECT_EQ(rings, 2);  // offset 0.5 inside 0.7
    ASSERT_TRUE(p.GetCarvePass(1, level, offset, step, rings, co, ci, last));
    EXPECT_EQ(rings, 0);  // offset 1.0 beyond 0.7
}

TEST(vdCarvePassPlanner, CarvePassesBesideAClearanceTool)
{
    auto vbit = VBit(0.5, 0.4, 0.25);
    auto mill = EndMill(1.0, 1.0);
    // Deepest level 1.5: the V-bit is 1.5 wide there, the mill's edge 1.5 further: offset 3.0.
    const vdCarvePassPlanner p(10.0, true, 1.5, vbit.get(), mill.get());
    ASSERT_EQ(p.GetLevelCount(), 3);
    double level, offset, step, co, ci;
    bool last;
    int rings = -7;
    ASSERT_TRUE(p.GetCarvePass(0, level, offset, step, rings, co, ci, last));
    EXPECT_NEAR(co, 3.0, 4e-3);
    EXPECT_NEAR(ci, 1.1, 4e-3);  // mill radius minus the V-bit's stepover
    // From offset 0.5 to the deepest level's 1.5 in steps near 0.25: four rings of 0.25.
    EXPECT_EQ(rings, 4);
    EXPECT_NEAR(step, 0.25, 2e-3);
    ASSERT_TRUE(p.GetCarvePass(1, level, offset, step, rings, co, ci, last));
    EXPECT_EQ(rings, 2);
    EXPECT_NEAR(step, 0.25, 2e-3);
    // The last level cuts no rings: the clearance tool clears the inside.
    ASSERT_TRUE(p.GetCarvePass(2, level, offset, step, rings, co, ci, last));
    EXPECT_TRUE(last);
    EXPECT_EQ(rings, 0);

    // A region too narrow for the mill: the V-bit fills it alone.
    const vdCarvePassPlanner narrow(2.6, true, 1.5, vbit.get(), mill.get());
    ASSERT_TRUE(narrow.GetCarvePass(0, level, offset, step, rings, co, ci, last));
    EXPECT_EQ(co, 0.0);
    EXPECT_EQ(ci, 0.0);
    EXPECT_EQ(rings, 10);  // floor((2.6 - 0.5) / 0.25) + 2
}

TEST(vdCarvePassPlanner, ClearancePassesKeepOffTheShapingToolsWall)
{
    auto vbit = VBit(0.5, 0.4, 0.25);
    auto mill = EndMill(0.6, 1.2);
    const vdCarvePassPlanner p(10.0, true, 1.5, vbit.get(), mill.get());
    ASSERT_EQ(p.GetPassCount(), 3);
    struct Want {
        double depth, offset;
    };
    // Above the last pass: clear stepover + the V-bit's radius there, at most its radius at the
    // last depth; then the mill's own radius on top.
    const Want want[] = {{0.6, 0.85 + 1.5}, {1.2, 1.45 + 1.5}, {1.5, 1.5 + 1.5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        double depth, offset, step;
        ASSERT_TRUE(p.GetClearancePass(i, depth, offset, step));
        EXPECT_NEAR(depth, want[i].depth, 1e-6);
        EXPECT_NEAR(offset, want[i].offset, 4e-3);
        EXPECT_NEAR(step, 1.2, 1e-6);
    }

    // Alone, a ball-nosed clearance tool keeps its radius off the boundary.
    auto ball = std::make_unique<mcBallNoseTool>(Cutting(2.0, 1.0, 0.5));
    const vdCarvePassPlanner alone(10.0, true, 0.5, nullptr, ball.get());
    double depth, offset, step;
    ASSERT_TRUE(alone.GetClearancePass(0, depth, offset, step));
    EXPECT_NEAR(offset, 1.0, 1e-6);
}

TEST(vdCarvePassPlanner, TakesTheLargestClearanceAndUnitsOfTheBridge)
{
    vdContourGroup group(true);
    auto* square = new vdContour(0, 0.001);
    square->MoveTo(0, 0);
    for (const gePoint2& p : {gePoint2(4, 0), gePoint2(4, 4), gePoint2(0, 4), gePoint2(0, 0)})
        square->LineTo(p);
    group.AddContour(square);
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
    auto vbit = VBit(0.5, 0.4);
    // No depth given: down to where the V-bit is as wide as the square's largest circle, radius 2.
    const vdCarvePassPlanner p(&bridge, 0.0, vbit.get(), nullptr);
    EXPECT_NEAR(p.GetLargestClearance(), 2.0, 1e-9);
    ExpectNear(Levels(p), {0.5, 1.0, 1.5, 2.0}, 2e-3);
}

}  // namespace vdCarvePassPlanner_test
