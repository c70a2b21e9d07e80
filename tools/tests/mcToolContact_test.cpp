/*
 * Checks how tool shapes meet a grid of heights: how far a tool comes down before it touches, and
 * how its cuts lower the cells. The grids have cells of size 1, so the expected numbers follow
 * from simple geometry. Drops and cuts along a path come after PrepareMeshProbe on the same grid,
 * which fills the tool's contact data, while GetTouchHeight and CutHeightGrid are called directly
 * with a range of cells. A counting monitor shows whether a move was cut point by point or in one
 * sweep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcRadiusedEngravingTool.h"
#include "tools/mcToolContactData.h"
#include "tools/mcToolFootprint.h"
#include "tools/mcToolpathProgressMonitor.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"

namespace {
constexpr float kNoHeight = cmMeshModel::NoHeight;

// n x n nodes one unit apart from the origin, all at height h.
cmMeshModel Flat(int n, float h)
{
    cmMeshModel m;
    m.m_columns = m.m_rows = n;
    m.m_cellWidth = m.m_cellHeight = 1.0;
    // n nodes have n - 1 gaps between them, so the width is one less than the number of columns.
    m.m_width = m.m_height = n - 1;
    m.m_heights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), h);
    return m;
}

// Heights are stored row by row, so the column is the fast index.
float& At(cmMeshModel& m, int column, int row)
{
    return m.m_heights[static_cast<size_t>(row) * static_cast<size_t>(m.m_columns) + static_cast<size_t>(column)];
}

// Both ends of the range are included, hence the - 1.
mcCellRange Whole(const cmMeshModel& m) { return {0, m.m_columns - 1, 0, m.m_rows - 1}; }

// Points and segments are counted apart, which tells a series of single cuts from a sweep.
struct CountingMonitor : mcToolpathProgressMonitor {
    int points = 0, segments = 0, flushes = 0;
    float lastRadius = 0.0f;
    bool AddPoint(const gePoint3&, float radius) override
    {
        ++points;
        lastRadius = radius;
        return true;
    }
    bool AddSegment(const gePoint3&, const gePoint3&, float radius) override
    {
        ++segments;
        lastRadius = radius;
        return true;
    }
    void Flush() override { ++flushes; }
};
}  // namespace

TEST(mcToolFootprint, SixtyOnePointsOnFiveRingsInsideTheRadius)
{
    mcBallNoseTool tool(tool_kit::Data(true, 6.0));
    mcToolFootprint footprint(tool, true);
    ASSERT_EQ(footprint.GetCount(), 1 + 16 + 14 + 12 + 10 + 8);
    const std::vector<gePoint3>& p = footprint.GetPoints();
    EXPECT_EQ(p[0], gePoint3(0, 0, 0));
    size_t i = 1;
    double start = 0.0;
    const int counts[] = {16, 14, 12, 10, 8};
    for (int k = 0; k < 5; ++k) {
        // The rings step inwards by a sixth of the radius, at 2.997, 2.497, 1.997, 1.497 and
        // 0.997. The factor 0.999 keeps the outermost points just inside the tool.
        const double ring = 0.999 * 3.0 - k * 3.0 / 6.0;
        // The profile's height there, from the tool's own table.
        const double height = tool.GetHeightAtRadius(static_cast<float>(ring), true);
        EXPECT_NEAR(std::atan2(p[i].y, p[i].x), start, 1e-6) << "ring " << k;
        for (int j = 0; j < counts[k]; ++j, ++i) {
            EXPECT_NEAR(std::hypot(p[i].x, p[i].y), ring, 1e-5);
            EXPECT_NEAR(p[i].z, height, 1e-5);
        }
        // This is half the spacing of the ring just checked, so the second ring starts at pi / 16,
        // between two points of the first. The sum stays below pi, within the range of atan2.
        start += 3.14159265358979323846 / counts[k];
    }
}

TEST(mcToolContact, TouchHeightsFollowTheClosedForms)
{
    // A ball of radius 3 over one cell at 10 among cells at 0.
    mcBallNoseTool ball(tool_kit::Data(true, 6.0));
    for (double d : {0.0, 1.0, 2.5, 2.9}) {
        SCOPED_TRACE(d);
        cmMeshModel grid = Flat(11, 0.0f);
        At(grid, 5, 5) = 10.0f;
        const float h = ball.GetTouchHeight(gePoint3(5.0 + d, 5.0, 0.0), kNoHeight, Whole(grid), 0.01f, grid);
        // The ball's surface is 3 - sqrt(9 - d * d) above its tip at distance d, and it rests
        // there on the cell at 10. For d = 1 the tip stops at 10 - 0.1716 = 9.8284.
        EXPECT_NEAR(h, 10.0 - (3.0 - std::sqrt(9.0 - d * d)), 1e-4);
    }
    // An end mill over cells at 5 touches at 5, by cells and by a drop.
    mcEndMillTool endMill(tool_kit::Data(true, 12.0));
    cmMeshModel five = Flat(30, 5.0f);
    EXPECT_FLOAT_EQ(endMill.GetTouchHeight(gePoint3(15, 15, 0), kNoHeight, Whole(five), 36.0f, five), 5.0f);
    ASSERT_TRUE(endMill.PrepareMeshProbe(&five, nullptr, true, 0.0f));
    EXPECT_FLOAT_EQ(endMill.DropOntoMesh(gePoint3(15.3, 14.2, 0), false, five), 5.0f);
    // No cell with a height in reach: none.
    cmMeshModel empty = Flat(5, kNoHeight);
    EXPECT_EQ(endMill.GetTouchHeight(gePoint3(2, 2, 0), kNoHeight, Whole(empty), 36.0f, empty), kNoHeight);
}

TEST(mcToolContact, DropsOffTheGridAnswerNoHeightUnlessClamped)
{
    struct Case {
        const char* what;
        double diameter;  // 6: the footprint; 20: the cell square
    };
    for (const Case& k : {Case{"footprint", 6.0}, Case{"cells", 20.0}}) {
        SCOPED_TRACE(k.what);
        mcEndMillTool tool(tool_kit::Data(true, k.diameter));
        cmMeshModel grid = Flat(20, 5.0f);
        // The last argument, 50, is what a clamped drop off the grid answers; it cannot be
        // mistaken for the grid's own 5.
        ASSERT_TRUE(tool.PrepareMeshProbe(&grid, nullptr, true, 50.0f));
        // The small tool is probed with its footprint points and the large one with cells, and
        // both must answer alike. The 8 merely separates the two diameters used here.
        EXPECT_EQ(tool.GetContactData().m_footprint != nullptr, k.diameter < 8.0);
        // One cell left of the grid.
        const gePoint3 outside(-1.0, 10.0, 0.0);
        EXPECT_EQ(tool.DropOntoMesh(outside, false, grid), kNoHeight);
        EXPECT_FLOAT_EQ(tool.DropOntoMesh(outside, true, grid), 50.0f);
        // Far beyond what a cell index can hold.
        EXPECT_EQ(tool.DropOntoMesh(gePoint3(1e9, 10, 0), false, grid), kNoHeight);
        EXPECT_FLOAT_EQ(tool.DropOntoMesh(gePoint3(1e9, 10, 0), true, grid), 50.0f);
        EXPECT_FLOAT_EQ(tool.DropOntoMesh(gePoint3(10, 10, 0), false, grid), 5.0f);
    }
}

TEST(mcToolContact, ProbeSetUpCountsOnlyThePartOfTheToolThatReachesTheRelief)
{
    // A 90 degree V-bit 20 across over a relief 1 deep: only a radius of 1 can touch it.
    mcVBitTool vbit(90.0, tool_kit::Data(true, 20.0));
    cmMeshModel grid = Flat(40, 0.0f);
    At(grid, 3, 3) = 1.0f;
    CountingMonitor monitor;
    ASSERT_TRUE(vbit.PrepareMeshProbe(&grid, &monitor, true, 0.0f));
    // A reference into the tool, so the checks after ReleaseMeshProbe see the pointers it has
    // cleared.
    const mcToolContactData& c = vbit.GetContactData();
    EXPECT_EQ(c.m_model, &grid);
    EXPECT_FLOAT_EQ(c.m_cellSize, 1.0f);
    EXPECT_FLOAT_EQ(c.m_longSegmentLimit, 25.0f);
    // The side of a 90 degree cone rises by 1 for each 1 of radius, so a relief 1 deep meets a
    // radius of 1 and not the full 10.
    EXPECT_NEAR(c.m_effectiveRadiusSquared, 1.0f, 1e-4);
    EXPECT_EQ(c.m_radiusInCells, 1);
    EXPECT_FALSE(c.m_footprint);
    EXPECT_TRUE(vbit.ReleaseMeshProbe());
    EXPECT_EQ(monitor.flushes, 1);
    EXPECT_EQ(c.m_model, nullptr);
    EXPECT_EQ(c.m_monitor, nullptr);

    // A grid without a single height gives nothing to probe: the set-up is refused and no model
    // pointer stays behind.
    cmMeshModel none = Flat(5, kNoHeight);
    EXPECT_FALSE(vbit.PrepareMeshProbe(&none, nullptr, true, 0.0f));
    EXPECT_EQ(c.m_model, nullptr);
}

TEST(mcToolContact, CutsLowerTheCellsUnderTheToolToItsSurface)
{
    mcBallNoseTool ball(tool_kit::Data(true, 6.0));
    cmMeshModel grid = Flat(21, 0.0f);
    CountingMonitor monitor;
    ASSERT_TRUE(ball.PrepareMeshProbe(&grid, &monitor, true, 0.0f));

    // Above the top: nothing changes.
    const std::vector<float> before = grid.m_heights;
    // A tip above the top removes nothing; the radius is then 0 and the monitor hears nothing.
    EXPECT_EQ(ball.CutAtPoint(gePoint3(10, 10, 1.0), 0.0f, true, grid), 0.0f);
    EXPECT_EQ(grid.m_heights, before);
    EXPECT_EQ(monitor.points, 0);

    // One millimetre down: the ball's section there is sqrt(5) across the cut.
    const float r = ball.CutAtPoint(gePoint3(10, 10, -1.0), 0.0f, true, grid);
    // With the tip at -1 the ball's centre is at 2, so at the old top its radius is sqrt(9 - 4) =
    // 2.236.
    EXPECT_NEAR(r, std::sqrt(5.0), 1e-3);
    EXPECT_FLOAT_EQ(At(grid, 10, 10), -1.0f);
    // Two cells from the axis the ball's surface is at 2 - sqrt(9 - 4) = -0.236.
    EXPECT_NEAR(At(grid, 12, 10), -1.0 + 3.0 - std::sqrt(5.0), 1e-5);
    EXPECT_FLOAT_EQ(At(grid, 13, 10), 0.0f);  // beyond the radius of the cut
    EXPECT_EQ(monitor.points, 1);
    EXPECT_NEAR(monitor.lastRadius, r, 1e-6);
}

TEST(mcToolContact, LevelSegmentsSweepInOneGoAndSlopedOnesStepCellByCell)
{
    mcBallNoseTool ball(tool_kit::Data(true, 6.0));
    cmMeshModel grid = Flat(41, 0.0f);
    CountingMonitor monitor;
    ASSERT_TRUE(ball.PrepareMeshProbe(&grid, &monitor, true, 0.0f));

    // Level, 20 cells long: the two end cuts and one sweep between them.
    EXPECT_GT(ball.DropSegmentOntoMesh(gePoint3(10, 10, -1), gePoint3(30, 10, -1), true, 0.0f, true, grid), 0.0f);
    EXPECT_EQ(monitor.segments, 1);
    EXPECT_EQ(monitor.points, 2);
    for (int column = 10; column <= 30; ++column) {
        EXPECT_FLOAT_EQ(At(grid, column, 10), -1.0f) << column;
        // Two cells beside the track the section equals that of a single cut, 2 - 2.236 = -0.236,
        // and it stays so along the whole length.
        EXPECT_NEAR(At(grid, column, 12), 2.0 - std::sqrt(5.0), 1e-3) << column;
    }
    EXPECT_FLOAT_EQ(At(grid, 20, 13), 0.0f);

    // Sloped, 10 cells long: a cut about every cell, the start too.
    monitor = CountingMonitor();
    // Row 30 is 20 cells away from the first track, so its cells are still at 0.
    EXPECT_GT(ball.DropSegmentOntoMesh(gePoint3(10, 30, -0.5), gePoint3(20, 30, -2.5), true, 0.0f, true, grid), 0.0f);
    EXPECT_EQ(monitor.segments, 0);
    // Ten steps of one cell and the start make eleven cuts.
    EXPECT_EQ(monitor.points, 11);
    EXPECT_FLOAT_EQ(At(grid, 20, 30), -2.5f);
    // Halfway the tip is at -1.5. The next, deeper cut also reaches this cell and may take it a
    // little lower, hence "at most".
    EXPECT_LE(At(grid, 15, 30), -1.5f);
}

TEST(mcToolContact, EachKindCutsItsOwnShape)
{
    // Tip at height 0 over cells at 10, a cell at distance d gets the profile height there.
    mcVBitTool vbit(90.0, tool_kit::Data(true, 10.0));
    mcEndMillTool endMill(tool_kit::Data(true, 10.0));
    mcEngravingTool engraving(90.0, 2.0, tool_kit::Data(true, 10.0));
    mcRadiusedEngravingTool radiused(90.0, 1.0, tool_kit::Data(true, 10.0));
    // The radius and height at which the ball of the tip passes into the cone.
    const double rt = radiused.GetTangentRadius(true), zt = radiused.GetTangentHeight(true);
    struct Case {
        const char* what;
        const mcTool* tool;
        double d;
        double height;
    };
    // The cones rise by 1 for each 1 of radius. The engraving tool has a flat 2 across, so at 3 it
    // is at 3 - 1 = 2; the radiused one climbs from its tangent point, which gives 3 - rt + zt.
    const Case cases[] = {
        {"V-bit", &vbit, 3.0, 3.0},
        {"end mill", &endMill, 4.0, 0.0},
        {"engraving on its flat", &engraving, 1.0, 0.0},
        {"engraving on its cone", &engraving, 3.0, 2.0},
        {"radiused engraving on its ball", &radiused, 0.5, 1.0 - std::sqrt(0.75)},
        {"radiused engraving on its cone", &radiused, 3.0, 3.0 - rt + zt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cmMeshModel grid = Flat(21, 10.0f);
        // The tip is set d to the left of the node at 10,10, so that node lies exactly d from the
        // axis.
        EXPECT_TRUE(k.tool->CutHeightGrid(gePoint3(10.0 - k.d, 10.0, 0.0), Whole(grid), 25.0f, grid));
        EXPECT_NEAR(At(grid, 10, 10), k.height, 1e-5);
        EXPECT_FLOAT_EQ(At(grid, 20, 20), 10.0f);  // beyond the limit
    }
}
