/*
 * Checks the projection of flat toolpaths onto a height-grid model, along with the helpers it
 * relies on: node lookup, polyline thinning and the sink that gathers moves into runs.
 * DropPolyline cuts each segment into samples about a cell apart, adds the model's height to each
 * point's own depth, lifts to safe Z across holes and then thins the result. ProjectToolpath
 * applies this to a whole toolpath, while the sink is fed move by move between BeginOutput and
 * EndOutput. Most models here are small grids with one unit between nodes, so the expected points
 * can be worked out by hand.
 */
#include "toolpath/mcToolpathProjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "components/cmMeshModel.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "tools/mcEndMillTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/mcToolpathProjectorPostProcessor.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace mcToolpathProjector_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;
constexpr double kSafeZ = 10.0;
constexpr double kMinZ = -18.0;

// n x n nodes one unit apart from the origin; height(column, row).
template <typename Height>
cmMeshModel Grid(int n, Height height)
{
    cmMeshModel m;
    m.m_columns = m.m_rows = n;
    m.m_cellWidth = m.m_cellHeight = 1.0;
    // n nodes in a row enclose n - 1 cells, so the extent is one less than the count.
    m.m_width = m.m_height = n - 1;
    // Heights are stored row by row with the column running fastest, so swapping these loops would
    // transpose the model.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m.m_heights.push_back(height(c, r));
    return m;
}

std::vector<gePoint3> Points(const vdContour& c)
{
    std::vector<gePoint3> out;
    for (const vdSpan* s : c.GetSpans()) {
        // Spans are taken to be joined end to end, so only the first one contributes its start
        // point.
        if (out.empty())
            out.push_back(s->GetStart());
        out.push_back(s->GetEnd());
    }
    return out;
}

class Projection : public ToolpathTestJob {
protected:
    mcEndMillTool tool{tool_kit::Data(true, 6.0)};

    // Projects one run and returns a contour the caller owns, or null when there is nothing to
    // project. The model must be usable, as this is checked on the way.
    ContourPtr Drop(cmMeshModel& model, std::vector<gePoint3> run, double tolerance = 0.01)
    {
        mcToolpathProjector projector(&tool, &model, true, false, -model.m_originZ, true, nullptr);
        EXPECT_TRUE(projector.IsUsable());
        return ContourPtr(projector.DropPolyline(run.data(), static_cast<int>(run.size()), false, tolerance, kSafeZ,
                                                 0.0, kMinZ));
    }
};
}  // namespace

TEST_F(Projection, AFlatRunFollowsTheSurfaceAtItsOwnDepthAndThinsToItsEnds)
{
    cmMeshModel flat = Grid(30, [](int, int) { return 2.0f; });
    ContourPtr c = Drop(flat, {{1, 5, -1}, {20, 5, -1}});
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetSpanCount(), 1);
    // The surface height and the run's own depth add up: 2 + (-1) = 1.
    EXPECT_EQ(c->GetStartPoint(), gePoint3(1, 5, 1));
    EXPECT_EQ(c->GetEndPoint(), gePoint3(20, 5, 1));
    EXPECT_EQ(c->GetId(), -1);
    // The contour's own tolerance is 0.001, independent of the 0.01 used for thinning.
    EXPECT_DOUBLE_EQ(c->GetTolerance(), 0.001);
}

TEST_F(Projection, SegmentsAreCutIntoPiecesOfAboutACell)
{
    // Heights alternate by column, so every sample is a corner the thinning keeps.
    cmMeshModel ridged = Grid(30, [](int c, int) { return static_cast<float>(c % 2); });
    struct Case {
        double length;
        int pieces;
    };
    // The piece count is the length in cells rounded to the nearest whole number, but at least
    // one: 2.6 gives 3, 2.4 gives 2 and 0.3 still gives 1.
    for (const Case& k : {Case{2.6, 3}, Case{2.4, 2}, Case{0.3, 1}}) {
        SCOPED_TRACE(k.length);
        ContourPtr c = Drop(ridged, {{0.5, 5, 0}, {0.5 + k.length, 5, 0}}, 0.001);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetSpanCount(), k.pieces);
        EXPECT_NEAR(c->GetEndPoint().x, 0.5 + k.length, 1e-12);
    }
}

TEST_F(Projection, AHoleInTheModelLiftsToSafeZAndComesBackDown)
{
    cmMeshModel holed = Grid(30, [](int c, int) { return c >= 10 && c <= 12 ? cmMeshModel::NoHeight : 0.0f; });
    // The run is 18 long and gets 18 pieces, so the samples fall on whole X values and those at
    // 10, 11 and 12 find no height.
    ContourPtr c = Drop(holed, {{2, 5, -1}, {20, 5, -1}});
    ASSERT_TRUE(c);
    const std::vector<gePoint3> p = Points(*c);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0], gePoint3(2, 5, -1));
    EXPECT_EQ(p[1], gePoint3(9.0, 5, -1));      // the last sample with a height
    EXPECT_EQ(p[2], gePoint3(9.0, 5, kSafeZ));  // up
    EXPECT_EQ(p[3], gePoint3(13.0, 5, kSafeZ)); // across
    EXPECT_EQ(p[4], gePoint3(13.0, 5, -1));     // down at the first sample with a height again
    EXPECT_EQ(p[5], gePoint3(20, 5, -1));

    // Starting in the hole: the level move at safe Z that would begin the contour is dropped.
    ContourPtr fromHole = Drop(holed, {{11, 5, -1}, {20, 5, -1}});
    ASSERT_TRUE(fromHole);
    // The contour therefore opens above the first sample that has a height, and its first move is
    // straight down.
    EXPECT_EQ(fromHole->GetStartPoint(), gePoint3(13, 5, kSafeZ));
    EXPECT_EQ(fromHole->GetEndPoint(), gePoint3(20, 5, -1));
}

TEST_F(Projection, PointsBelowTheMaterialAreRaisedToItsBottom)
{
    cmMeshModel flat = Grid(30, [](int, int) { return 0.0f; });
    // On a surface at 0 the run would lie at -30, which is below kMinZ, so every point is raised
    // to -18.
    ContourPtr c = Drop(flat, {{1, 5, -30}, {20, 5, -30}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetStartPoint().z, kMinZ);
    EXPECT_EQ(c->GetEndPoint().z, kMinZ);
}

TEST_F(Projection, DegenerateRuns)
{
    cmMeshModel flat = Grid(30, [](int, int) { return 2.0f; });
    EXPECT_FALSE(Drop(flat, {{1, 5, -1}, {20, 5, -1}}, 0.0)) << "tolerance 0";
    EXPECT_FALSE(Drop(flat, {})) << "no points";
    // A single point cannot form a span between two places, but it is still projected and comes
    // back as a point contour.
    ContourPtr one = Drop(flat, {{3, 4, -1}});
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->IsPoint());
    EXPECT_EQ(one->GetStartPoint(), gePoint3(3, 4, 1));
    // Without a model, or a model without heights, nothing is projected.
    mcToolpathProjector none(&tool, nullptr, true, false, 0.0f, true, nullptr);
    EXPECT_FALSE(none.IsUsable());
    cmMeshModel empty = Grid(3, [](int, int) { return cmMeshModel::NoHeight; });
    mcToolpathProjector noHeights(&tool, &empty, true, false, 0.0f, true, nullptr);
    EXPECT_FALSE(noHeights.IsUsable());
}

TEST(mcGetMeshNodeHeight, NodeOfTheCellWithoutInterpolation)
{
    // Each height spells out its node as column + 10 * row, so a wrong index shows in the result.
    // Node (3, 3) has no height.
    cmMeshModel m = Grid(4, [](int c, int r) { return c == 3 && r == 3 ? cmMeshModel::NoHeight : float(c + 10 * r); });
    m.m_originZ = 2.5f;
    struct Case {
        double x, y;
        bool clamp;
        double height;
    };
    // The point (1.9, 2.2) belongs to node (1, 2) and gives 21, without the model's Z origin
    // added. An X just short of 1 still counts as column 1. Without clamping, a missing height and
    // a point off the grid both give 9999999. With clamping, the first gives 0 and the second the
    // negated origin, -2.5. An X of 1e12 would overflow an int column, so the range has to be
    // tested before the conversion.
    for (const Case& k : {Case{1.9, 2.2, false, 21}, Case{1.0 - 1e-9, 0.0, false, 1}, Case{3.5, 3.5, false, 9999999},
                          Case{3.5, 3.5, true, 0}, Case{-0.5, 1.0, false, 9999999}, Case{-0.5, 1.0, true, -2.5},
                          Case{1e12, 1.0, true, -2.5}}) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y << (k.clamp ? " clamped" : ""));
        EXPECT_EQ(mcGetMeshNodeHeight(gePoint3(k.x, k.y, 0), true, k.clamp, m), k.height);
    }
}

TEST(mcSimplifyPolyline, KeepsTheCornersAndDropsWhatLiesOnTheChord)
{
    const std::vector<gePoint3> p = {{0, 0, 0}, {1, 0.001, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}};
    std::vector<gePoint3> out;
    // The bump of 0.001 is within 0.01, so only both ends and the corner at (3, 0) remain.
    ASSERT_EQ(mcSimplifyPolyline(p.data(), static_cast<int>(p.size()), 0.01, out, nullptr), 3);
    EXPECT_EQ(out[0], p[0]);
    EXPECT_EQ(out[1], p[3]);
    EXPECT_EQ(out[2], p[5]);
    // Finer than the bump: it stays.
    EXPECT_EQ(mcSimplifyPolyline(p.data(), static_cast<int>(p.size()), 0.0001, out, nullptr), 5);

    // A sharp turn is kept even when it lies within the tolerance.
    const std::vector<gePoint3> hook = {{0, 0, 0}, {1, 0, 0}, {1, 0.0001, 0}};
    EXPECT_FALSE(mcCanMergePolylinePoints(hook.data(), 0, 2, 0.01));
    // Neighbouring points have nothing between them that could be lost, so they merge even at
    // tolerance 0.
    EXPECT_TRUE(mcCanMergePolylinePoints(hook.data(), 0, 1, 0.0));
}

TEST_F(Projection, TheProjectedToolpathStartsAtTheMaterialTopAndKeepsItsTolerance)
{
    cmMeshModel flat = Grid(40, [](int, int) { return 2.0f; });
    vdContourGroup group(true);
    auto* line = new vdContour(-1, 0.001);
    line->MoveTo(5, 5);
    line->LineTo(30, 5);
    group.AddContour(line);
    // This position data is on no block, so its heights take Z 0 as the surface.
    mcToolpathPosData pos;
    std::unique_ptr<mcContourGroupToolpath> flatPath(
        mcCreateContourGroupToolpath(&group, L"Flat", &tool, 1.0, nullptr, pos, nullptr, nullptr, false));
    ASSERT_TRUE(flatPath && !flatPath->IsEmpty());

    struct Case {
        int zOrigin;
        double startDepth;
    };
    // The start depth is the Z of the material's top in the block's own coordinates: 0 with the
    // origin on the surface, 18 with it on the table. The same flat toolpath serves both cases, so
    // projecting must leave its source intact.
    for (const Case& k : {Case{mcMaterialBlock::ZSurface, 0.0}, Case{mcMaterialBlock::ZTable, 18.0}}) {
        SCOPED_TRACE(k.zOrigin);
        GetJobMaterialBlock().SetZOrigin(k.zOrigin);
        mcToolpathProjector projector(&tool, &flat, true, false, 0.0f, true, nullptr);
        std::unique_ptr<mcContourGroupToolpath> projected(
            projector.ProjectToolpath(flatPath.get(), 0.01, false, GetJobMaterialBlock()));
        ASSERT_TRUE(projected);
        EXPECT_FALSE(projected->IsEmpty());
        EXPECT_EQ(projected->GetName(), L"Flat");
        EXPECT_DOUBLE_EQ(projected->GetDepths().GetStartDepth(), k.startDepth);
        EXPECT_DOUBLE_EQ(projected->GetDouble(mcToolpathProjector::kToleranceKey, 0.0), 0.01);
    }
    mcToolpathProjector projector(&tool, &flat, true, false, 0.0f, true, nullptr);
    // A null source gives a null result and not an empty toolpath.
    EXPECT_FALSE(projector.ProjectToolpath(nullptr, 0.01, false, GetJobMaterialBlock()));
}

namespace {
// Kept outside the bar because the progress object holds the bar, so the test has no access to it
// and needs the list after it has gone.
std::vector<int> g_percents;
struct RecordingBar : utProgressBar {
    bool SetPercent(int percent) override
    {
        g_percents.push_back(percent);
        return true;
    }
    bool Update() override { return true; }
    // A bar that reported a cancel could end the thinning early and spoil the point count.
    bool IsCancelled() override { return false; }
    bool SetText(const std::wstring&, bool) override { return true; }
};
}  // namespace

TEST(mcSimplifyPolyline, LongRunsReportProgressEveryPerCent)
{
    vdProgress::SetBarMaker([](const std::wstring&) -> std::unique_ptr<utProgressBar> {
        return std::make_unique<RecordingBar>();
    });
    struct Case {
        int points;
        bool reports;
    };
    // Reporting begins somewhere between these two sizes; the shorter run must not touch the bar
    // at all.
    for (const Case& k : {Case{100000, false}, Case{200000, true}}) {
        SCOPED_TRACE(k.points);
        // A zig-zag: every point a corner to keep (a straight run would test each point against
        // every later chord, which takes long for this many).
        std::vector<gePoint3> line;
        for (int i = 0; i < k.points; ++i)
            line.emplace_back(i * 0.01, (i % 2) * 0.01, 0);
        std::vector<gePoint3> out;
        {
            vdProgress progress(L"Thinning");
            // Cleared after the progress object is built, so anything reported while it opens is
            // not counted.
            g_percents.clear();
            EXPECT_EQ(mcSimplifyPolyline(line.data(), k.points, 0.001, out, &progress), k.points);
        }
        if (!k.reports) {
            EXPECT_TRUE(g_percents.empty());
            continue;
        }
        // One report per per cent gives 99 or 100 of them, depending on whether both ends of the
        // range are reported.
        ASSERT_GE(g_percents.size(), 99u);
        EXPECT_LE(g_percents.size(), 100u);
        EXPECT_TRUE(std::is_sorted(g_percents.begin(), g_percents.end()));
        EXPECT_GE(g_percents.back(), 99);
    }
    // The maker is program-wide, so it is reset to keep later tests from getting the recording
    // bar.
    vdProgress::SetBarMaker(nullptr);
}

TEST_F(Projection, TheSinkCollectsRunsBetweenRetractsAndKeepsARunLeftOpenAtTheEnd)
{
    cmMeshModel flat = Grid(30, [](int, int) { return 2.0f; });
    mcToolpathProjector projector(&tool, &flat, true, false, 0.0f, true, nullptr);
    mcToolpathProjectorPostProcessor sink(&projector, false, 0.01, GetJobMaterialBlock(), kSafeZ);
    // Refusing arcs here tells the sender to break them into straight pieces, which is why an arc
    // move further down is rejected.
    EXPECT_FALSE(sink.SupportsFeature(mcFeatureArcs));
    EXPECT_FALSE(sink.BeginToolpath(nullptr));
    mcOutputMove move;
    EXPECT_FALSE(sink.OutputMove(move, true)) << "before the output began";
    ASSERT_TRUE(sink.BeginOutput(nullptr, true, nullptr));
    // One move is reused for every call, so only its kind and position change between them.
    auto send = [&](int kind, double x, double y, double z) {
        move.kind = kind;
        move.x = x;
        move.y = y;
        move.z = z;
        return sink.OutputMove(move, false);
    };
    EXPECT_TRUE(send(mcMoveRapid, 1, 5, kSafeZ));
    EXPECT_TRUE(send(mcMovePlunge, 1, 5, -1));
    EXPECT_TRUE(send(mcMoveFeed, 20, 5, -1));
    // The retract closes the first run; the plunge after the refused arc opens the second.
    EXPECT_TRUE(send(mcMoveRetract, 20, 5, kSafeZ));
    EXPECT_FALSE(send(mcMoveCwArc, 20, 6, -1)) << "arcs come as their pieces";
    EXPECT_TRUE(send(mcMovePlunge, 1, 8, -1));
    EXPECT_TRUE(send(mcMoveFeed, 20, 8, -1));
    // No retract follows the last feed, so EndOutput has to close that run or it would be lost.
    ASSERT_TRUE(sink.EndOutput());
    // TakeResult hands the group over to the caller, so the unique_ptr here must free it.
    std::unique_ptr<vdContourGroup> runs(sink.TakeResult());
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->GetCount(), 2);
    // Both runs come back already projected, at 2 + (-1) = 1, and in the order they were sent.
    EXPECT_EQ(runs->GetFirstContour()->GetEndPoint(), gePoint3(20, 5, 1));
    EXPECT_EQ(runs->GetLastContour()->GetEndPoint(), gePoint3(20, 8, 1));
}

}  // namespace mcToolpathProjector_test
