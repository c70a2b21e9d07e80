/*
 * Checks the storage of the float and byte grids and the flood fill of the byte grid. The fill
 * tests draw a grid as rows of digits, fill from a seed and compare the digits read back, so a
 * failure prints as a picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/utByteGrid.h"
#include "util/utFloatGrid.h"

namespace {
// One digit per cell, top row first, so cell values must lie between 0 and 9 to be readable.
std::vector<std::string> Rows(const utByteGrid& g)
{
    std::vector<std::string> rows;
    for (int y = 0; y < g.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < g.GetWidth(); ++x)
            row += static_cast<char>('0' + g.At(x, y));
        rows.push_back(row);
    }
    return rows;
}

// The first row sets the width: there must be at least one row, and no other may be shorter.
utByteGrid FromRows(const std::vector<std::string>& rows)
{
    utByteGrid g(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < g.GetHeight(); ++y)
        for (int x = 0; x < g.GetWidth(); ++x)
            g.At(x, y) = static_cast<uint8_t>(rows[y][x] - '0');
    return g;
}
}  // namespace

TEST(utFloatGrid, AllocateAndFill)
{
    utFloatGrid grid;
    EXPECT_FALSE(grid.Allocate(0, 5));
    EXPECT_EQ(grid.GetValues(), nullptr);
    EXPECT_FALSE(grid.Allocate(4, -1));
    ASSERT_TRUE(grid.Allocate(4, 3));
    grid.Fill(2.5f);
    grid.At(3, 2) = 7.0f;
    // Values lie row by row: cell (3, 2) in a grid 4 wide is index 11, the last of 12.
    EXPECT_EQ(grid.GetValues()[2 * 4 + 3], 7.0f);
    EXPECT_EQ(grid.At(0, 1), 2.5f);
    utFloatGrid copy = grid;
    EXPECT_EQ(copy.At(3, 2), 7.0f);
    // A copy owns its own values, so changing one grid leaves the other alone.
    EXPECT_NE(copy.GetValues(), grid.GetValues());
}

TEST(utByteGrid, FloodFillStaysOnTheSeedsSide)
{
    utByteGrid g = FromRows({"00000", "00000", "11111", "00000"});
    g.FloodFill(2, 0, 5);
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"55555", "55555", "11111", "00000"}));
    // Filling with the value already there changes nothing.
    g.FloodFill(0, 3, 0);
    // A fill that recognises finished cells by their new value could not tell them from untouched
    // ones here.
    EXPECT_EQ(Rows(g)[3], "00000");
}

TEST(utByteGrid, FloodFillFollowsFourConnectedWindingRegions)
{
    // A corridor that winds up, right, down and left again; the only contact with the region
    // at the top right is diagonal (bottom right corner), which does not connect.
    utByteGrid g = FromRows({
        "0000000",
        "1111110",
        "0000010",
        "0111010",
        "0100010",
        "0111110",
        "0000001",
    });
    // Starts at the bottom left. The fill reaches (5, 6), whose only contact with the top region
    // is the diagonal neighbour (6, 5), so that region must stay 0.
    g.FloodFill(0, 6, 3);
    EXPECT_EQ(Rows(g), (std::vector<std::string>{
                           "0000000",
                           "1111110",
                           "3333310",
                           "3111310",
                           "3133310",
                           "3111110",
                           "3333331",
                       }));
}

TEST(utByteGrid, LargeRegionAndSeedOutside)
{
    utByteGrid g(2000, 2000);
    // Four million connected cells: one nested call per cell would go far too deep.
    g.FloodFill(1000, 1000, 9);  // must not run out of stack
    EXPECT_EQ(g.At(0, 0), 9);
    EXPECT_EQ(g.At(1999, 1999), 9);
    // Seeds outside the grid are ignored. Row 2000 is the first one past the end.
    g.FloodFill(-1, 0, 1);
    g.FloodFill(0, 2000, 1);
    EXPECT_EQ(g.At(0, 0), 9);
    g.Clear();
    EXPECT_EQ(g.At(5, 5), 0);
}
