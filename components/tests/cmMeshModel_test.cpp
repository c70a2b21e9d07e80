/*
 * Checks the height grid's arithmetic against small grids written out by hand: how a grid is
 * sized, how heights are read between cells, which cell a world point falls in, and what ranges,
 * normals, extents and volumes follow. Heights lie row by row, column c of row r at r * columns +
 * c, and kNo marks a cell without one. Tests that write straight into the height array bypass the
 * cached height range, which then stays as it was until something invalidates it. The last part
 * uses a counting subclass to see which operations reach the overridable hooks.
 */
#include "components/cmMeshModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// 3 x 2 cells of 2 x 4 from (10, 20); the last cell has no height.
cmMeshModel Grid()
{
    cmMeshModel m(3, 2, 6, 8);
    m.SetOrigin(10, 20, 0);
    m.m_heights = {0, 2, 4, 4, 6, kNo};
    return m;
}

cmMeshModel FromRows(int columns, std::initializer_list<float> heights)
{
    // The division drops a remainder, so the list must hold whole rows; otherwise the array would
    // end up longer than columns * rows. Cells are 1 x 1, which makes a cell's volume equal to its
    // height.
    const int rows = static_cast<int>(heights.size()) / columns;
    cmMeshModel m(columns, rows, static_cast<float>(columns), static_cast<float>(rows));
    m.m_heights.assign(heights);
    return m;
}
}  // namespace

TEST(cmMeshModel, InitialiseMakesAnEmptyGridOfCells)
{
    cmMeshModel m;
    ASSERT_TRUE(m.Initialise(4, 2, 0, 10));
    EXPECT_EQ(m.m_width, 4);  // 0 or less: one unit per cell
    EXPECT_EQ(m.m_cellWidth, 1);
    EXPECT_EQ(m.m_cellHeight, 5);
    EXPECT_EQ(m.m_heights.size(), 8u);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.m_minimum, kNo);
    EXPECT_EQ(m.GetMemorySize(), 8 * 4 + sizeof(cmMeshModel));

    EXPECT_FALSE(m.Initialise(0, 3, 1, 1));
    EXPECT_FALSE(m.HasValues());
    EXPECT_FALSE(m.Initialise(1 << 16, 1 << 16, 1, 1)) << "beyond what a stored grid can hold";

    // Over a box: at least 10 cells each way, the short axis stretched to 10 cells.
    geBox2 box;
    box.AddXY(5, 7);
    box.AddXY(30, 9);
    // The box is 25 x 2, so cells of 1 would give 25 columns and 2 rows. The rows are raised to 10
    // and the height grows with them, which keeps the cells at 1 unit, while the origin stays at
    // the box's lower corner.
    cmMeshModel overBox(box, 1.0);
    EXPECT_EQ(overBox.m_columns, 25);
    EXPECT_EQ(overBox.m_rows, 10);
    EXPECT_FLOAT_EQ(overBox.m_height, 10);
    EXPECT_EQ(overBox.m_originX, 5);
    EXPECT_EQ(overBox.m_originY, 7);
    EXPECT_FALSE(cmMeshModel(geBox2(), 1.0).HasValues());
    // Cells this small would need about 2.5e12 columns, so the constructor leaves a model without
    // values.
    EXPECT_FALSE(cmMeshModel(box, 1e-11).HasValues());
}

TEST(cmMeshModel, InterpolationFallsToZeroOnlyAtTheEdgeOfAPositiveHeight)
{
    struct Case {
        float a, b;
        double t;
        float expected;
    };
    // With one side missing, the height falls linearly towards zero within the last twentieth of
    // the way from the missing side to the known one: at t = 0.96 it is 2 * 0.96 = 1.92, while
    // exactly 0.95 still gives no height. The rule is mirrored when b is missing. A tiny or
    // negative known height gives none.
    for (const Case& c : {Case{kNo, 2.0f, 0.96, 1.92f}, Case{kNo, 2.0f, 0.95, kNo}, Case{kNo, 0.000001f, 0.99, kNo},
                          Case{kNo, -2.0f, 0.99, kNo}, Case{2.0f, kNo, 0.04, 1.92f}, Case{2.0f, kNo, 0.05, kNo},
                          Case{kNo, kNo, 0.99, kNo}, Case{1.0f, 3.0f, 0.25, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_FLOAT_EQ(cmMeshModel::InterpolateHeight(c.a, c.b, c.t), c.expected);
    }
}

TEST(cmMeshModel, HeightsAreBilinearWithinTheGridAndMissingBeyondIt)
{
    cmMeshModel m = Grid();
    struct Case {
        double x, y;
        float expected;
    };
    // A point becomes cell coordinates first: (11, 22) is (0.5, 0.5), halfway between four cells.
    // At x = 15 the column is 2.5 with no column 3 to blend with, so column 2 serves for both
    // sides. At (12, 27.96) the fraction towards the missing cell is 0, so the 6 comes through
    // whole.
    for (const Case& c : {Case{10, 20, 0}, Case{11, 22, 3},  // mean of 0, 2, 4, 6
                          Case{13, 20, 3},                   // between 2 and 4
                          Case{15, 20, 4},                   // last column: used twice
                          Case{15.9, 20, 4}, Case{16, 20, kNo},  // one cell beyond
                          Case{9.99, 20, kNo}, Case{10, 28, kNo},
                          Case{13, 24, kNo},  // between 6 and the missing cell, far from its edge
                          Case{12, 24 + 4 * 0.99, 6}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_FLOAT_EQ(m.GetHeightAt(c.x, c.y), c.expected);
    }
    EXPECT_EQ(cmMeshModel().GetHeightAt(0, 0), kNo);
    EXPECT_FLOAT_EQ(m.GetMeanCellSize(), 3);
}

TEST(cmMeshModel, HeightRangeRaisesTheLowestToZeroButCheckValidKeepsIt)
{
    cmMeshModel m = FromRows(3, {2, 3, 5});
    float lo = 0, hi = 0;
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    // The lowest cell is 2, yet the reported range starts at 0 as long as CheckValid has not
    // filled the cache.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    ASSERT_TRUE(m.ComputeHeightRange(lo, hi));
    EXPECT_EQ(lo, 0);

    // The cache holds until invalidated.
    m.m_heights[0] = 9;
    m.GetHeightRange(lo, hi);
    EXPECT_EQ(hi, 5);
    // Restores the cell before CheckValid scans the array, so that the range it caches is 2 to 5.
    m.m_heights[0] = 2;

    ASSERT_TRUE(m.CheckValid());
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 5);

    // CheckValid turns the NaN into a missing cell, reports failure and leaves the cached minimum
    // unset, so the next range query scans again and still finds 5.
    m.m_heights[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m.CheckValid());
    EXPECT_EQ(m.m_heights[1], kNo);
    EXPECT_EQ(m.m_minimum, kNo);
    ASSERT_TRUE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(hi, 5);

    m.Fill(kNo);
    EXPECT_FALSE(m.GetHeightRange(lo, hi));
    EXPECT_EQ(lo, kNo);
    EXPECT_EQ(hi, kNo);
}

TEST(cmMeshModel, HeightRangeInARectangleIsBoundedByTheGrid)
{
    cmMeshModel m = FromRows(3, {-1, 7, 3,   // row 0
                                 4, 8, kNo});
    float lo = 0, hi = 0;
    // The rectangle is given as left, top, right, bottom, and top is the higher row number. This
    // one covers 7 and 3 in row 0 and 8 and the missing cell in row 1; the lowest height, 3, is
    // reported as 0.
    ASSERT_TRUE(m.GetHeightRangeInRect(lo, hi, {1, 1, 2, 0}));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 8);
    ASSERT_TRUE(m.GetCellHeightRangeInRect(lo, hi, {0, 0, 0, 0}));
    EXPECT_EQ(lo, -1);
    EXPECT_FALSE(m.GetHeightRangeInRect(lo, hi, {2, 1, 2, 1})) << "only the missing cell";
    // The cases in turn: left below 0, top past the last row, right past the last column, bottom
    // below 0, left beyond right, and top below bottom. Such a rectangle is refused, not clipped.
    for (const cmCellRect& bad : {cmCellRect{-1, 1, 2, 0}, cmCellRect{0, 2, 2, 0}, cmCellRect{0, 1, 3, 0},
                                  cmCellRect{0, 1, 2, -1}, cmCellRect{2, 1, 1, 0}, cmCellRect{0, 0, 2, 1}})
        EXPECT_FALSE(m.GetHeightRangeInRect(lo, hi, bad)) << bad.left << bad.top << bad.right << bad.bottom;
}

TEST(cmMeshModel, NormalsFollowTheSlopeAndNeedInnerCells)
{
    // Rising by 1 per cell in x.
    cmMeshModel m = FromRows(3, {0, 1, 2, 0, 1, 2, 0, 1, 2});
    gePoint3 n;
    // The neighbours on both sides give the slopes (2, 0, 2) in x and (0, 2, 0) in y. Their cross
    // product is (-4, 0, 4), which scaled to length 1 is (-0.7071, 0, 0.7071). Cells on the border
    // lack a neighbour on one side and are refused.
    ASSERT_TRUE(m.GetNormalAt(1, 1, n, true));
    EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(n.y, 0, 1e-9);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-9);
    EXPECT_FALSE(m.GetNormalAt(0, 1, n, true));
    EXPECT_FALSE(m.GetNormalAt(1, 2, n, true));

    // A missing neighbour: the centre stands in over one cell, or the cached lowest height.
    m.m_heights[3] = kNo;  // left of the centre
    ASSERT_TRUE(m.GetNormalAt(1, 1, n, false));
    EXPECT_DOUBLE_EQ(n.x, -1);  // (1, 0, 2 - 1) x (0, 1, 0)
    EXPECT_DOUBLE_EQ(n.z, 1);
    m.m_minimum = -3;
    ASSERT_TRUE(m.GetNormalAt(1, 1, n, false));
    EXPECT_DOUBLE_EQ(n.x, -5);  // (2, 0, 2 + 3) x (0, 1, 0)
    EXPECT_DOUBLE_EQ(n.z, 2);
    m.m_heights[4] = kNo;
    EXPECT_FALSE(m.GetNormalAt(1, 1, n, false));
}

TEST(cmMeshModel, DataExtentIsWidenedByTheMarginAndClamped)
{
    cmMeshModel m(6, 5, 6, 5);
    m.Fill(0);
    m.m_heights[2 * 6 + 3] = 1;  // column 3, row 2
    m.m_heights[3 * 6 + 2] = 2;  // column 2, row 3
    int c0, r0, c1, r1, nc, nr;
    // The two marked cells span columns 2 to 3 and rows 2 to 3, both ends included, so the counts
    // are 3 - 2 + 1 = 2 each.
    ASSERT_TRUE(m.GetDataExtent(0, c0, r0, c1, r1, nc, nr, 0));
    EXPECT_EQ((std::array{c0, r0, c1, r1, nc, nr}), (std::array{2, 2, 3, 3, 2, 2}));
    ASSERT_TRUE(m.GetDataExtent(0, c0, r0, c1, r1, nc, nr, 1));
    EXPECT_EQ((std::array{c0, r0, c1, r1, nc, nr}), (std::array{1, 1, 4, 4, 4, 4}));
    // False here means that the extent is no smaller than the grid. The corners are still filled
    // in, clamped to columns 0 to 5 and rows 0 to 4, so a caller can go on using them.
    EXPECT_FALSE(m.GetDataExtent(0, c0, r0, c1, r1, nc, nr, 5)) << "the whole grid";
    EXPECT_EQ((std::array{c0, r0, c1, r1}), (std::array{0, 0, 5, 4}));
    // With NoHeight as the background, every cell with a height is data.
    EXPECT_FALSE(m.GetDataExtent(kNo, c0, r0, c1, r1, nc, nr, 0));
    m.Fill(0);
    EXPECT_FALSE(m.GetDataExtent(0, c0, r0, c1, r1, nc, nr, 0)) << "no data: the whole grid";
}

TEST(cmMeshModel, CloneSwapAndSizeKeepTheGridTogether)
{
    cmMeshModel m = Grid();
    m.m_originZ = 3;
    const auto copy = m.Clone(true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_heights, m.m_heights);
    EXPECT_EQ(copy->m_originX, 10);
    EXPECT_EQ(copy->m_originZ, 3);
    const auto blank = m.Clone(false);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->IsEmpty());
    EXPECT_TRUE(blank->HasSameGrid(m));

    cmMeshModel other(2, 2, 4, 4);
    // Size, heights and origin have to change hands together; a grid left with the other's origin
    // would lie in the wrong place.
    ASSERT_TRUE(m.Swap(&other));
    EXPECT_EQ(m.m_columns, 2);
    EXPECT_EQ(other.m_columns, 3);
    EXPECT_EQ(other.m_originZ, 3);
    EXPECT_FALSE(m.Swap(nullptr));

    other.SetSize(12, 2);
    // SetSize keeps the 3 x 2 cells and stretches them: 12 / 3 = 4 and 2 / 2 = 1. The origin
    // stays, so the bounds run from 10 to 22 in x and from 20 to 22 in y.
    EXPECT_EQ(other.m_cellWidth, 4);
    EXPECT_EQ(other.m_cellHeight, 1);
    geBox2 bounds;
    other.GetBounds(bounds);
    EXPECT_EQ(bounds.minX, 10);
    EXPECT_EQ(bounds.maxX, 22);
    EXPECT_EQ(bounds.maxY, 22);
    // Unit cells, so the volume is 1 + 3 + 2 = 6, with the missing cell adding nothing.
    EXPECT_DOUBLE_EQ(FromRows(2, {1, kNo, 3, 2}).GetVolume(), 6);
    // Below the base counts nothing: a volume is never negative.
    EXPECT_DOUBLE_EQ(FromRows(2, {1, kNo, 3, -2}).GetVolumeAboveBase(), 4);
    EXPECT_DOUBLE_EQ(FromRows(2, {-1, kNo, -3, -2}).GetVolumeAboveBase(), 0);
}

TEST(cmMeshModel, WorldToCellFloorsThroughFixedPoint)
{
    cmMeshModel m = Grid();
    int c = 0, r = 0;
    m.WorldToCell(13.9, 27.9, c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    // Cell coordinates are -0.5 and -0.25. Truncation would give 0 and put a point outside the
    // grid into its first cell; the floor gives -1.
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
    // The value is rounded to 1/65536 steps and then floored. 3 - 1/262144 is a quarter step below
    // 3 and rounds up to it; 3 - 1/32768 is two whole steps below and floors to 2. The index
    // covers -32768 to 32767. Since -1 is both a valid index and the failure value, callers must
    // look at the returned bool.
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
    // Only the column is out of range, but the row is set to -1 as well, so no half-valid cell is
    // handed back.
    EXPECT_FALSE(m.WorldToCell(1e9, 20.0, c, r));
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
    // This point lies 65536 cells to the right. An index that wrapped at that count would land on
    // cell 0 and return its height, 0.
    EXPECT_EQ(m.GetHeightAt(10 + 2 * 65536.0, 20), kNo);
}

namespace {
// A kind of its own, as the drawn relief is: it counts what the base tells it.
class CountingModel : public cmMeshModel {
public:
    // Clone and CopyCells build their results through this hook, which is how a copy gets the
    // subclass's type. A failed Initialise yields null instead of a half-made model.
    std::unique_ptr<cmMeshModel> CreateNew(int columns, int rows, float width, float height) const override
    {
        auto model = std::make_unique<CountingModel>();
        if (!model->Initialise(columns, rows, width, height))
            return nullptr;
        return model;
    }
    void InvalidateHeightRange() override
    {
        // The base must still run, since it is what drops the cached range; the override merely
        // counts.
        cmMeshModel::InvalidateHeightRange();
        ++invalidated;
    }
    void OnGridChanged(bool resized) override { (resized ? resizes : moves)++; }
    int invalidated = 0, resizes = 0, moves = 0;
};
}  // namespace

TEST(cmMeshModel, SubclassesMakeTheirOwnKindAndHearOfChanges)
{
    CountingModel m;
    ASSERT_TRUE(m.Initialise(4, 3, 4, 3));
    m.Fill(1);
    EXPECT_NE(dynamic_cast<CountingModel*>(m.Clone(true).get()), nullptr);
    EXPECT_NE(dynamic_cast<CountingModel*>(m.CopyCells(0, 0, 1, 1).get()), nullptr);

    // Setting up and filling the model may already have counted, so the tally starts again here.
    m.invalidated = 0;
    m.OnHeightsChanged();  // what a cut into the simulation block calls
    m.OffsetHeights(1);
    EXPECT_EQ(m.invalidated, 2);

    m.SetOrigin(1, 2, 3);
    m.ConvertUnits(true);
    cmMeshModel other(4, 3, 4, 3);
    m.Combine(&other, 0);
    // SetOrigin, ConvertUnits and Combine report three changes in total, none of them a resize.
    // Crop then changes the cell count and is the one resize.
    EXPECT_EQ(m.moves, 3);
    EXPECT_EQ(m.resizes, 0);
    ASSERT_TRUE(m.Crop(1, 1, 2, 2));
    EXPECT_EQ(m.resizes, 1);
    EXPECT_EQ(m.m_columns, 2);
}
