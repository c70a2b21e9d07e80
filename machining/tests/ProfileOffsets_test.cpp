/*
 * Checks the contours that OffsetProfileContours makes from plain rectangles, whose offset sizes
 * can be worked out by hand. The fixture sets up the job's material block, a 100 by 50 source
 * rectangle and a parameter record. Tests change the record, call Run and compare lengths, widths
 * and counts of the result with the distance, orientation flag and notices written back into the
 * fixture. The material block is shared by the whole process, so each test saves it first and puts
 * it back at the end.
 */
#include "machining/ProfileOffsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "util/utAppServices.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcProfileParameterData.h"
#include "geometry/tests/vdOffsetTestShapes.h"

namespace ProfileOffsets_test {

namespace {
vdContour* Rectangle(double x0, double y0, double w, double h)
{
    return offset_shapes::Box(x0, y0, x0 + w, y0 + h);
}

// Along the spans themselves, arcs as arcs.
double Length(const vdContour& c)
{
    double length = 0.0;
    for (const vdSpan* span : c.GetSpans())
        length += span->GetLength(1e-7);
    return length;
}

// Half the diameter is the radius R behind the expected numbers: Mill(6, 1) has R = 3 and steps
// over by 1.
std::unique_ptr<mcTool> Mill(double diameter, double stepover)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(2.0);
    data.SetStepover(stepover);
    return std::make_unique<mcEndMillTool>(data);
}

class ProfileOffsets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before Define overwrites the shared block. TearDown runs even
        // when the ASSERT below fails, so it needs a valid copy by then.
        saved = GetJobMaterialBlock();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
        // Its perimeter of 300 and width of 100 are the base of the expected lengths and widths
        // below.
        source.AddContour(Rectangle(100, 75, 100, 50));
        record.m_cutDepth = 6.0;
    }
    void TearDown() override { GetJobMaterialBlock() = saved; }

    // The returned pointer belongs to the caller, hence the unique_ptr. Notices are not cleared
    // here, so a test that counts them after several runs clears them itself.
    std::unique_ptr<vdContourGroup> Run(const mcTool& tool)
    {
        return std::unique_ptr<vdContourGroup>(
            OffsetProfileContours(&source, record, false, &tool, &distance, &notices, &orient, true, tiling));
    }
    // Widths of every contour's extents, smallest first.
    static std::vector<double> Widths(const vdContourGroup& g)
    {
        std::vector<double> w;
        for (const vdContour* c : g.GetContours())
            w.push_back(c->GetExtents().maxX - c->GetExtents().minX);
        // Sorting frees the tests from the order in which the contours come out.
        std::sort(w.begin(), w.end());
        return w;
    }

    mcMaterialBlock saved;
    vdContourGroup source;
    mcProfileParameterData record;
    double distance = 0.0;
    bool orient = false;
    BuildNotices notices;
    // Default limits, unless a test sets others before it calls Run.
    vdOffsetTiling tiling;
};

TEST_F(ProfileOffsets, NormalProfileOffsetsByTheRadiusAndAllowance)
{
    auto tool = Mill(6, 1);
    struct Case {
        int type;
        double allowance;
        bool square;
        double length, distance;
    };
    // Rounded corners add a full circle to the perimeter: 300 + 2 * pi * 3. Inside, 2 * (94 + 44)
    // = 276. Squared with allowance 2, the rectangle first grows to 104 x 54 and then by R to 110
    // x 60, so the length is 340 while the distance stays 3. Without squaring, the allowance goes
    // into the distance instead: 3 + 1 = 4.
    const Case cases[] = {
        {0, 0.0, false, 300 + 6 * std::numbers::pi, 3.0},  // outside: rounded corners of R
        {1, 0.0, false, 276.0, 3.0},                        // inside: 94 x 44
        {0, 2.0, true, 340.0, 3.0},                         // pre-offset and squared: 110 x 60
        {0, -1.0, true, 2 * (104 + 54), 2.0},               // negative: no pre-offset, distance R + allowance
        {0, 1.0, false, 300 + 8 * std::numbers::pi, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        record.m_type = c.type;
        record.m_allowance = c.allowance;
        record.m_squareCorners = c.square;
        auto out = Run(*tool);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetCount(), 1);
        EXPECT_NEAR(Length(*out->GetFirstContour()), c.length, 0.001);
        EXPECT_DOUBLE_EQ(distance, c.distance);
        EXPECT_TRUE(orient);
    }
    // Checked after the loop, so it covers all five cases.
    EXPECT_TRUE(notices.empty());
}

TEST_F(ProfileOffsets, MissingInputGivesNothingSilently)
{
    auto tool = Mill(6, 1);
    vdContourGroup empty;
    EXPECT_EQ(OffsetProfileContours(&empty, record, false, tool.get(), &distance, &notices, &orient, true, tiling),
              nullptr);
    EXPECT_EQ(OffsetProfileContours(nullptr, record, false, tool.get(), &distance, &notices, &orient, true, tiling),
              nullptr);
    // The distance output is required, unlike the notices, which may be null.
    EXPECT_EQ(OffsetProfileContours(&source, record, false, tool.get(), nullptr, &notices, &orient, true, tiling),
              nullptr);
    EXPECT_TRUE(notices.empty());
}

// The ring count follows width / stepover, and the width is then shared evenly. At stepover 1, a
// width of 2.5 gives 3 rings of 0.833 and 2.1 gives 2 rings of 1.05, so a step can be slightly
// larger than the stepover.
TEST_F(ProfileOffsets, SteppedInlayAddsEvenRingsByTheStepover)
{
    auto tool = Mill(6, 1);
    record.m_profileMode = 2;
    struct Case {
        double width;
        int rings;
        double step;
    };
    for (const Case& c : {Case{2.5, 3, 2.5 / 3}, Case{2.1, 2, 1.05}, Case{0.0, 0, 0.0}}) {
        SCOPED_TRACE(c.width);
        record.m_inlayStepWidth = c.width;
        auto out = Run(*tool);
        ASSERT_TRUE(out);
        // One more than the rings, because the base contour is in the group too.
        ASSERT_EQ(out->GetCount(), c.rings + 1);
        EXPECT_EQ(orient, c.rings == 0);
        const auto w = Widths(*out);
        EXPECT_NEAR(w.front(), 106.0, 0.001);  // shrunk by R, grown by 2R
        // A step moves both sides outwards, so the width grows by twice the step.
        for (size_t i = 1; i < w.size(); ++i)
            EXPECT_NEAR(w[i] - w[i - 1], 2 * c.step, 0.001);
        EXPECT_DOUBLE_EQ(distance, 3.0);
    }
}

TEST_F(ProfileOffsets, InlayDropsFeaturesNarrowerThanTheTool)
{
    // A 4 wide slot vanishes under a 6 mm tool: nothing is left to inlay, and the user is told.
    vdContourGroup narrow;
    // Moving both long sides in by R = 3 would need a width of more than 6.
    narrow.AddContour(Rectangle(0, 0, 4, 40));
    auto tool = Mill(6, 1);
    for (int mode : {1, 2}) {
        record.m_profileMode = mode;
        // Without this the second mode would find the first one's notice and the count of one
        // would fail.
        notices.clear();
        EXPECT_EQ(OffsetProfileContours(&narrow, record, false, tool.get(), &distance, &notices, &orient, true, tiling),
                  nullptr);
        ASSERT_EQ(notices.size(), 1u);
        // A caller that takes no notices is told nothing.
        EXPECT_EQ(OffsetProfileContours(&narrow, record, false, tool.get(), &distance, nullptr, &orient, true, tiling),
                  nullptr);
    }
    // Mode 1 grows back beyond the vectors by R - |allowance| + step width.
    record.m_profileMode = 1;
    record.m_allowance = -0.5;
    record.m_inlayStepWidth = 1.0;
    // Run offsets the fixture's source, the 100 x 50 rectangle. The distance is 3 - 0.5 + 1 = 3.5,
    // which makes the width 100 + 2 * 3.5 = 107.
    auto out = Run(*tool);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetCount(), 1);  // the slot is gone, the rectangle stays
    EXPECT_DOUBLE_EQ(distance, 3.5);
    EXPECT_NEAR(Widths(*out).front(), 107.0, 0.001);
}

TEST_F(ProfileOffsets, RegionInlayWorksOnEachOutlineAndFailsWhenOneVanishes)
{
    source.AddContour(Rectangle(0, 0, 40, 40));
    auto tool = Mill(6, 1);
    record.m_profileMode = 3;
    record.m_allowance = 1.0;
    auto out = Run(*tool);
    ASSERT_TRUE(out);
    const auto w = Widths(*out);  // each outline inwards by R - |allowance|
    // With R - 1 = 2 taken off each side, 40 becomes 36 and 100 becomes 96.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0], 36.0, 0.001);
    EXPECT_NEAR(w[1], 96.0, 0.001);
    // One vanished outline voids the whole result, although the other two would still give
    // contours.
    source.AddContour(Rectangle(250, 0, 1, 1));  // shrinks away
    notices.clear();
    EXPECT_EQ(Run(*tool), nullptr);
    ASSERT_EQ(notices.size(), 1u);
}

TEST_F(ProfileOffsets, AClusterOffsetInTilesGivesTheRingsOfTheWholeCluster)
{
    // A web of small rectangles 7 mm apart (their offsets by 3 mm merge into one cluster) beside
    // one rectangle far off: with low limits the web is offset in tiles, the lone one as before.
    delete source.RemoveFirstContour();
    // Gaps are 2.2 to 2.5 in X and 3 in Y, less than the 6 that two offsets of 3 cover, so
    // neighbours merge. The shifts and varying widths keep the grid from being perfectly regular.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 10; ++j)
            source.AddContour(Rectangle(10 + 7.0 * i + 0.3 * (j % 3), 10 + 7.0 * j, 4.5 + 0.1 * (i % 4), 4.0));
    source.AddContour(Rectangle(250, 150, 20, 10));
    auto tool = Mill(6, 1);
    for (const bool square : {false, true}) {
        SCOPED_TRACE(square);
        record.m_squareCorners = square;
        auto whole = Run(*tool);
        tiling = {40, 60, 4.0};
        auto tiled = Run(*tool);
        // Back to the defaults, or the next pass would compute its reference in tiles as well.
        tiling = {};
        ASSERT_TRUE(whole);
        ASSERT_TRUE(tiled);
        ASSERT_EQ(tiled->GetCount(), whole->GetCount());
        // Sorted pairs make the comparison independent of output order. The area keeps its sign,
        // so a ring running the other way round fails too.
        auto measures = [](const vdContourGroup& g) {
            std::vector<std::pair<double, double>> m;
            for (const vdContour* c : g.GetContours())
                m.emplace_back(Length(*c), c->GetSignedArea());
            std::sort(m.begin(), m.end());
            return m;
        };
        const auto a = measures(*whole), b = measures(*tiled);
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(b[k].first, a[k].first, 1e-6 * a[k].first);
            EXPECT_NEAR(b[k].second, a[k].second, 1e-6 * std::fabs(a[k].second));
        }
        EXPECT_EQ(Widths(*tiled), Widths(*whole));
    }
}
}  // namespace

}  // namespace ProfileOffsets_test
