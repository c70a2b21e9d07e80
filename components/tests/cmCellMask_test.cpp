#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/cmCellMask.h"
#include "components/cmMeshModel.h"
#include "components/tests/cmTestContours.h"
#include "geometry/vdContour.h"
#include "util/utProgressBar.h"

namespace {
// The marked cells as rows of '#' and '.', the highest row first.
std::vector<std::string> Picture(const cmCellMask& mask)
{
    std::vector<std::string> rows;
    for (int row = mask.height - 1; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < mask.width; ++column)
            line += mask.GetBit(column, row) ? '#' : '.';
        rows.push_back(line);
    }
    return rows;
}

struct Cancel : utProgressBar {
    bool SetPercent(int) override { return false; }
    bool Update() override { return false; }
    bool IsCancelled() override { return true; }
    bool SetText(const std::wstring&, bool) override { return true; }
};
}  // namespace

TEST(cmCellMask, MarksTheCellsOnThePositiveSideOfAnOpenLine)
{
    const cmMeshModel grid(10, 10, 10, 10);  // unit cells at the origin
    cmCellMask mask(10, 10);
    ASSERT_TRUE(mask.MarkSideOfContour(grid, *cmTestPolyline({{5, 0}, {5, 10}}), nullptr, 0.01));
    int marked = 0;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            EXPECT_EQ(mask.GetBit(column, row), column < 5) << column << "," << row;
            marked += mask.GetBit(column, row);
        }
    EXPECT_EQ(marked, 50);

    // The other way along the line, the other side; the cells on it stay clear either way.
    cmCellMask reversed(10, 10);
    ASSERT_TRUE(reversed.MarkSideOfContour(grid, *cmTestPolyline({{5, 10}, {5, 0}}), nullptr, 0.01));
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(reversed.GetBit(column, 3), column > 5) << column;
}

TEST(cmCellMask, AroundAVertexTheSideAgreesWithBothSpans)
{
    cmMeshModel grid(10, 10, 10, 10);
    grid.SetOrigin(-1, -1, 0);  // cell (c, r) at (c - 1, r - 1)
    // Right along y = 2, then up x = 6: a left turn, so the marked side is the inside of the corner.
    cmCellMask left(10, 10);
    ASSERT_TRUE(left.MarkSideOfContour(grid, *cmTestPolyline({{-1, 2}, {6, 2}, {6, 9}}), nullptr, 0.01));
    const std::vector<std::string> inside = {
        "#######...", "#######...", "#######...", "#######...", "#######...", "#######...",
        "..........", "..........", "..........", "..........",
    };
    EXPECT_EQ(Picture(left), inside);

    // Along y = 2 and then down x = 6: a right turn, so the outside of the corner is marked, the
    // cells nearest the vertex with it.
    cmCellMask right(10, 10);
    ASSERT_TRUE(right.MarkSideOfContour(grid, *cmTestPolyline({{-1, 2}, {6, 2}, {6, -1}}), nullptr, 0.01));
    const std::vector<std::string> outside = {
        "##########", "##########", "##########", "##########", "##########", "##########",
        "........##", "........##", "........##", "........##",
    };
    EXPECT_EQ(Picture(right), outside);
}

TEST(cmCellMask, RefusesClosedContoursOtherSizesAndACancel)
{
    const cmMeshModel grid(10, 10, 10, 10);
    cmCellMask mask(10, 10);
    EXPECT_FALSE(mask.MarkSideOfContour(grid, *cmTestPolyline({{1, 1}, {8, 1}, {8, 8}, {1, 1}}), nullptr, 0.01));
    EXPECT_FALSE(mask.MarkSideOfContour(grid, vdContour(0.001), nullptr, 0.01));
    cmCellMask other(10, 9);
    EXPECT_FALSE(other.MarkSideOfContour(grid, *cmTestPolyline({{5, 0}, {5, 10}}), nullptr, 0.01));
    Cancel cancel;
    EXPECT_FALSE(mask.MarkSideOfContour(grid, *cmTestPolyline({{5, 0}, {5, 10}}), &cancel, 0.01));
}
