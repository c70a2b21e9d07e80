/*
 * Checks the helpers that toolpaths are built from: a second tool's inset, the list of pass
 * depths, contours draped over a height mesh, and contour copies gathered for a toolpath. Pass
 * depths come from the nose cone settings when those are on, otherwise from the tool. The draping
 * tests share a small flat mesh with one missing sample, so the expected heights can be worked out
 * by hand. Draped contours come back as objects the caller frees, and copies gather in a group the
 * caller holds by pointer.
 */
#include "toolpath/mcToolpathBuildingBlocks.h"

#include <gtest/gtest.h>

#include "components/cmMeshModel.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcToolpathParameterData.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace mcToolpathBuildingBlocks_test {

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
    // Without a tool the inset is 0 whatever the depth, so callers need no null check of their
    // own.
    EXPECT_EQ(mcGetSecondToolInset(nullptr, 5, true), 0.0);
    const mcEndMillTool mill(Data(6, 2, 3));
    EXPECT_NEAR(mcGetSecondToolInset(&mill, 5, true), 2.4, 1e-6);
    const mcVBitTool vbit(90, Data(12, 2, 3));
    // A 90-degree V-bit has radius equal to its height: no flat, nothing added.
    EXPECT_NEAR(mcGetSecondToolInset(&vbit, -2, true), vbit.GetProfileRadius(2.0f, true), 1e-6);
    // The sign of the depth is dropped: -2 above gives the profile radius at height 2, and 2 is
    // accepted as well.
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
    // The nose cone passes share out the last 3 of the cut: for 10 they start from 7 and step by
    // 1, giving 8, 9, 10. A cut of 2 is shallower than the cone's 3, so the cone depth is limited
    // to 2 and two passes give 1 and 2. A pass count of 0 still cuts, in one pass at full depth.
    for (const Case& c : {Case{10, 3, {8, 9, 10}}, Case{2, 2, {1, 2}}, Case{4, 0, {4}}}) {
        record.m_numNoseConePasses = c.passes;
        mcToolpathDepths d;
        mcCalculatePassDepths(d, record, c.cut, &mill, true);
        ASSERT_EQ(d.GetCount(), static_cast<int>(c.want.size())) << c.cut;
        for (int i = 0; i < d.GetCount(); ++i)
            EXPECT_NEAR(d.GetPassDepth(i), c.want[static_cast<size_t>(i)], 1e-9);
        EXPECT_EQ(d.GetStartDepth(), 0.5);
    }

    // With the nose cone off the mill's stepdown of 4 decides: 10 / 4 = 2.5 needs 3 passes. The
    // last depth includes the start depth, hence 10 + 0.5.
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
    // The stepdown of 0 that stopped the end mill above does not stop this tool.
    mcToolpathDepths once;
    mcCalculatePassDepths(once, record, 10, &drag, true);
    ASSERT_EQ(once.GetCount(), 1);
    EXPECT_NEAR(once.GetPassDepth(0), 10, 1e-9);
}

namespace {
// Flat at height 1 over 0..10 x 0..10 (cells of 1) with a hole at the corner (10, 10).
cmMeshModel Plateau()
{
    cmMeshModel m;
    m.m_columns = m.m_rows = 11;
    m.m_cellWidth = m.m_cellHeight = 1;
    m.m_originZ = -3;
    // Samples sit on the cell corners, so 10 cells a side need 11 x 11 = 121 heights.
    m.m_heights.assign(121, 1.0f);
    m.m_heights.back() = cmMeshModel::NoHeight;
    return m;
}

// The caller owns the result and must hand it to a smart pointer or a contour group.
vdContour* Line(gePoint2 a, gePoint2 b)
{
    auto* c = new vdContour(0.001);
    c->MoveTo(a);
    c->LineTo(b);
    return c;
}
}  // namespace

class Draping : public ToolpathTestJob {};

TEST_F(Draping, LongSegmentsAreCutIntoEqualPartsAndHolesTakeSafeZ)
{
    const cmMeshModel model = Plateau();
    const mcToolpathPosData pos;
    // The length divided by the step of 1.0 is rounded to the nearest whole number of parts: 2.4
    // gives 2, 2.5 goes up to 3 and 0.9 gives 1.
    for (const auto& [length, spans] : {std::pair{2.4, 2}, std::pair{2.5, 3}, std::pair{0.9, 1}}) {
        std::unique_ptr<vdContour> src(Line({1, 1}, {1 + length, 1}));
        std::unique_ptr<vdContour> d(mcProjectContourOntoMesh(src.get(), &model, 1.0, pos));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetSpanCount(), spans) << length;
        EXPECT_DOUBLE_EQ(d->GetEndPoint().z, -2.0);  // height plus the model's Z origin
    }
    std::unique_ptr<vdContour> toHole(Line({9, 9}, {10, 10}));
    // The length of about 1.41 over a step of 5 rounds to 0 parts, yet the end point must still be
    // there to take the safe Z.
    std::unique_ptr<vdContour> d(mcProjectContourOntoMesh(toHole.get(), &model, 5.0, pos));
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->GetEndPoint().z, pos.GetSafeZ());
    EXPECT_EQ(mcProjectContourOntoMesh(toHole.get(), &model, 0.0, pos), nullptr);
    EXPECT_EQ(mcProjectContourOntoMesh(toHole.get(), nullptr, 1.0, pos), nullptr);

    vdContourGroup group;
    group.AddContour(Line({1, 1}, {4, 1}));
    std::unique_ptr<vdContourGroup> g(mcProjectContourGroupOntoMesh(&group, &model, pos));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetFirstContour()->GetSpanCount(), 3);  // 3 / 1.2 rounds to 3 parts
}

TEST_F(Draping, ContourCopiesAndTheContourGroupToolpath)
{
    vdContourGroup group;
    group.AddContour(Line({1, 1}, {4, 1}));
    // Must start as null: the first append makes the group, and later ones add to it.
    vdContourGroup* collected = nullptr;
    mcAppendContourCopies(&group, &collected, false);
    ASSERT_NE(collected, nullptr);
    mcAppendContourCopies(&group, &collected, false);
    EXPECT_EQ(collected->GetCount(), 2);
    // An empty source adds nothing to what was collected.
    vdContourGroup empty;
    mcAppendContourCopies(&empty, &collected, false);
    EXPECT_EQ(collected->GetCount(), 2);

    const cmMeshModel model = Plateau();
    const mcEndMillTool mill(Data(6, 2, 3));
    // Building the toolpath also appends the group's contour to the collection, taking it from 2
    // to 3. The start depth of -1.5 is stored as 1.5.
    std::unique_ptr<mcContourGroupToolpath> tp(
        mcCreateContourGroupToolpath(&group, L"T", &mill, -1.5, nullptr, mcToolpathPosData(), &collected, &model, true));
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(collected->GetCount(), 3);
    ASSERT_EQ(tp->GetDepths().GetCount(), 1);
    EXPECT_EQ(tp->GetDepths().GetStartDepth(), 1.5);
    EXPECT_TRUE(tp->IsGrouped());
    EXPECT_FALSE(tp->IsEmpty());
    EXPECT_NE(tp->GetTool(), nullptr);
    // The collected group belongs to the caller, and the toolpath is still alive when it is freed
    // here.
    delete collected;
}

}  // namespace mcToolpathBuildingBlocks_test
