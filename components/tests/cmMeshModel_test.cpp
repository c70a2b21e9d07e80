#include "components/cmMeshModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// 3 x 2 corners, cells of 2 x 4 from (10, 20); the last corner has no height.
cmMeshModel Grid()
{
    cmMeshModel m;
    m.m_columns = 3;
    m.m_rows = 2;
    m.m_cellWidth = 2;
    m.m_cellHeight = 4;
    m.m_originX = 10;
    m.m_originY = 20;
    m.m_heights = {0, 2, 4, 4, 6, cmMeshModel::NoHeight};
    return m;
}
}  // namespace

TEST(cmMeshModel, HeightsAreBilinearAndMissingOffTheGridOrNextToAHole)
{
    cmMeshModel m = Grid();
    EXPECT_DOUBLE_EQ(m.GetHeightAt(10, 20), 0);
    EXPECT_DOUBLE_EQ(m.GetHeightAt(11, 22), 3);  // mean of 0, 2, 4, 6
    EXPECT_DOUBLE_EQ(m.GetHeightAt(14, 20), 4);  // on the edge beside the hole
    EXPECT_EQ(m.GetHeightAt(13, 22), cmMeshModel::NoHeight);
    EXPECT_EQ(m.GetHeightAt(9.9, 20), cmMeshModel::NoHeight);
    EXPECT_EQ(m.GetHeightAt(10, 24.1), cmMeshModel::NoHeight);
    EXPECT_DOUBLE_EQ(m.GetMeanCellSize(), 3);
    EXPECT_EQ(cmMeshModel().GetHeightAt(0, 0), cmMeshModel::NoHeight);
}

TEST(cmMeshModel, HeightRangeIsCachedUntilInvalidated)
{
    cmMeshModel m = Grid();
    float lo = 0, hi = 0;
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 6);
    m.m_heights[0] = -5;
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(lo, 0);
    m.InvalidateHeightRange();
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(lo, -5);
    m.m_heights.assign(6, cmMeshModel::NoHeight);
    EXPECT_FALSE(m.ComputeHeightRange(lo, hi));
}

TEST(cmMeshModel, WorldToCellFloorsThroughFixedPoint)
{
    cmMeshModel m = Grid();
    int c = 0, r = 0;
    m.WorldToCell(13.9, 27.9, c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    m.WorldToCell(9.0, 19.0, c, r);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
    m.WorldToCell(12.0 - 1e-9, 20, c, r);  // rounds to the 1/65536 grid first
    EXPECT_EQ(c, 1);
}

TEST(cmMeshModel, CellIndexIsTheFloorOfTheFixedPointValueWithinItsRange)
{
    struct Case {
        double cells;
        bool ok;
        int index;
    };
    for (const Case& k : {Case{0.0, true, 0}, Case{2.5, true, 2}, Case{-0.25, true, -1}, Case{-1.0, true, -1},
                          Case{3.0 - 1.0 / 262144.0, true, 3},  // nearer 3 than the step below it
                          Case{3.0 - 1.0 / 32768.0, true, 2}, Case{32767.99, true, 32767},
                          Case{-32768.0, true, -32768}, Case{32768.0, false, -1}, Case{-32769.0, false, -1},
                          Case{1e12, false, -1}, Case{std::nan(""), false, -1}}) {
        SCOPED_TRACE(k.cells);
        int index = 7;
        EXPECT_EQ(cmMeshModel::CellIndex(k.cells, index), k.ok);
        EXPECT_EQ(index, k.index);
    }
    // Far off: no wrap-around into the grid.
    cmMeshModel m = Grid();
    int c = 0, r = 0;
    EXPECT_FALSE(m.WorldToCell(1e9, 20.0, c, r));
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
}
