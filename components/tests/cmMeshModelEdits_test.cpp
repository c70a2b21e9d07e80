/*
 * Edits small height grids and compares the cells with values worked out by hand: combining,
 * offsetting, scaling, unit conversion, copying, cropping, background removal, triangle filling
 * and height images. Picture turns text into a grid and Drawn turns a grid back into text, so that
 * the tests on cell shapes can be read as drawings. Cells marked kNo have no height, and much of
 * the checking is about how each edit treats them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "components/cmMeshModel.h"
#include "util/utImage.h"
#include "geometry/gePoint3.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// A grid of unit cells drawn as text, top row first: '.' no height, a digit its height.
cmMeshModel Picture(const std::vector<std::string>& rows)
{
    const int columns = static_cast<int>(rows[0].size()), count = static_cast<int>(rows.size());
    cmMeshModel m(columns, count, static_cast<float>(columns), static_cast<float>(count));
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < columns; ++j) {
            // Grid row 0 is the bottom one while the text starts at the top, so with 3 rows, i = 0
            // reads rows[2].
            const char c = rows[count - 1 - i][j];
            m.m_heights[i * columns + j] = c == '.' ? kNo : static_cast<float>(c - '0');
        }
    return m;
}

// The reverse of Picture, for whole heights from 0 to 9; a fraction would be cut off by the cast
// and a negative height would give a character that is no digit.
std::vector<std::string> Drawn(const cmMeshModel& m)
{
    std::vector<std::string> rows;
    for (int i = m.m_rows - 1; i >= 0; --i) {
        std::string row;
        for (int j = 0; j < m.m_columns; ++j) {
            const float h = m.m_heights[i * m.m_columns + j];
            row += h == kNo ? '.' : static_cast<char>('0' + static_cast<int>(h));
        }
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

TEST(cmMeshModelEdits, CombineModesTreatMissingCellsAsTheTableSays)
{
    struct Case {
        int mode;
        float a, b, expected;
    };
    // Mode 0 adds, 1 subtracts, 2 keeps the higher, 3 the lower, 4 multiplies, 5 takes b even
    // where b is missing, and 9 leaves a as it is. A missing a counts as 0 in modes 0 and 1, so 3
    // taken from it gives -3, but it stays missing in mode 4. A missing b leaves a alone except in
    // mode 5.
    const Case cases[] = {
        {0, 2, 3, 5},     {0, kNo, 3, 3},   {0, 2, kNo, 2},   {1, 2, 3, -1}, {1, kNo, 3, -3},
        {1, 2, kNo, 2},   {1, kNo, kNo, kNo}, {2, 2, 3, 3},   {2, 4, 3, 4},  {2, kNo, 3, 3},
        {2, 2, kNo, 2},   {3, 2, 3, 2},     {3, 4, 3, 3},     {3, kNo, 3, 3}, {4, 2, 3, 6},
        {4, 2, kNo, 2},   {4, kNo, 3, kNo}, {5, 2, 3, 3},     {5, 2, kNo, kNo}, {9, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ": " << c.a << ", " << c.b);
        cmMeshModel a(1, 1, 1, 1), b(1, 1, 1, 1);
        a.m_heights[0] = c.a;
        b.m_heights[0] = c.b;
        ASSERT_TRUE(a.Combine(&b, c.mode));
        EXPECT_FLOAT_EQ(a.m_heights[0], c.expected);
    }

    // Heights meet in the world: each model's origin z counts, and this one's is taken off again.
    cmMeshModel a(2, 1, 2, 1), b(2, 1, 2, 1);
    a.m_heights = {1, kNo};
    b.m_heights = {1, 4};
    a.m_originZ = 10;
    b.m_originZ = 2;
    // In the world the first cell compares 11 with 3 and keeps 11, stored as 1. The second has
    // only b's 4 + 2 = 6, stored as 6 - 10 = -4.
    ASSERT_TRUE(a.Combine(&b, 2));
    EXPECT_EQ(a.m_heights, (std::vector<float>{1, -4}));
    cmMeshModel other(3, 1, 3, 1);
    // Grids with different cell counts are refused, and so is a null model.
    EXPECT_FALSE(a.Combine(&other, 0));
    EXPECT_FALSE(a.Combine(nullptr, 0));
}

TEST(cmMeshModelEdits, HeightEditsLeaveMissingCellsAlone)
{
    cmMeshModel m(4, 1, 4, 1);
    m.m_heights = {1, kNo, -2, 3};
    float lo, hi;
    // Asks for the range first, so that the offset below has a cached one to drop.
    m.GetHeightRange(lo, hi);
    m.OffsetHeights(1);
    EXPECT_EQ(m.m_heights, (std::vector<float>{2, kNo, -1, 4}));
    EXPECT_EQ(m.m_minimum, kNo) << "the cached range is dropped";
    m.ScaleHeights(2);
    EXPECT_EQ(m.m_heights, (std::vector<float>{4, kNo, -2, 8}));
    EXPECT_TRUE(m.ReplaceHeightsBelow(0, 5));
    // The first call turned -2 into 5, so nothing below 0 is left and the second reports no
    // change.
    EXPECT_FALSE(m.ReplaceHeightsBelow(0, 5));
    EXPECT_EQ(m.m_heights, (std::vector<float>{4, kNo, 5, 8}));
    m.Fill(kNo);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(cmMeshModelEdits, ConvertUnitsScalesTheGridAndAKnownRange)
{
    cmMeshModel m(2, 1, 2, 1);
    m.m_heights = {1, kNo};
    m.SetOrigin(1, 2, 3);
    // Passing true multiplies lengths by 25.4: the width 2 becomes 50.8 and the origin z 3 becomes
    // 76.2. The missing cell must keep its mark, or it would turn into a real height.
    m.ConvertUnits(true);
    EXPECT_FLOAT_EQ(m.m_width, 50.8f);
    EXPECT_FLOAT_EQ(m.m_cellWidth, 25.4f);
    EXPECT_FLOAT_EQ(m.m_cellHeight, 25.4f);
    EXPECT_FLOAT_EQ(m.m_originZ, 76.2f);
    EXPECT_FLOAT_EQ(m.m_heights[0], 25.4f);
    EXPECT_EQ(m.m_heights[1], kNo);
    EXPECT_EQ(m.m_minimum, kNo) << "an unknown range stays unknown";

    // CheckValid works out the range, 25.4 at both ends because one cell has a height. Converting
    // back must then scale the cached range along with the cells.
    ASSERT_TRUE(m.CheckValid());
    m.ConvertUnits(false);
    EXPECT_NEAR(m.m_minimum, 1, 1e-6);
    EXPECT_NEAR(m.m_maximum, 1, 1e-6);
    EXPECT_NEAR(m.m_originY, 2, 1e-6);
}

TEST(cmMeshModelEdits, CopyAndCropTakeACellRangeWithItsPlace)
{
    cmMeshModel m = Picture({"1234", "5678", "9.12"});
    m.SetOrigin(100, 200, 7);
    // The arguments are first column, first row, last column and last row, with both ends included
    // and row 0 at the bottom. Columns 1 to 2 of the bottom row "9.12" give ".1", and the origin
    // moves right by one cell from 100 to 101.
    const auto copy = m.CopyCells(1, 0, 2, 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Drawn(*copy), (std::vector<std::string>{"67", ".1"}));
    EXPECT_EQ(copy->m_originX, 101);
    EXPECT_EQ(copy->m_originY, 200);
    EXPECT_EQ(copy->m_originZ, 7);
    EXPECT_EQ(copy->m_width, 2);

    // In turn: a negative column, column 4 where the last is 3, a first column beyond the last
    // one, and row 3 where the last is 2. The crop after the loop relies on these refusals leaving
    // the grid whole.
    for (const auto& [c0, r0, c1, r1] : {std::array{-1, 0, 2, 1}, std::array{0, 0, 4, 1}, std::array{2, 0, 1, 1},
                                        std::array{0, 2, 1, 3}}) {
        EXPECT_FALSE(m.CopyCells(c0, r0, c1, r1)) << c0 << r0 << c1 << r1;
        EXPECT_FALSE(m.Crop(c0, r0, c1, r1));
    }
    ASSERT_TRUE(m.Crop(2, 1, 3, 2));
    EXPECT_EQ(Drawn(m), (std::vector<std::string>{"34", "78"}));
    EXPECT_EQ(m.m_originX, 102);
    EXPECT_EQ(m.m_originY, 201);
}

TEST(cmMeshModelEdits, BackgroundRemovalClearsOnlyWhatReachesTheBorder)
{
    // The 0 hollow inside the 5 ring stays; the 0 outside and the missing corner go.
    cmMeshModel m = Picture({".0000",
                             "05550",
                             "05050",
                             "05550",
                             "00000"});
    ASSERT_TRUE(m.RemoveBackground(0, kNo, 0.0001f));
    EXPECT_EQ(Drawn(m), (std::vector<std::string>{".....", ".555.", ".505.", ".555.", "....."}));
    int c0, r0, c1, r1, nc, nr;
    // Heights remain in columns 1 to 3 and rows 1 to 3, so the extent is 3 x 3 with the hollow
    // counted in.
    ASSERT_TRUE(m.GetDataExtent(kNo, c0, r0, c1, r1, nc, nr, 0));
    EXPECT_EQ(nc, 3);
    EXPECT_EQ(nr, 3);
}

TEST(cmMeshModelEdits, CutOutPartsKeepOnlyEnclosedPiecesOfTenCellsOrMore)
{
    // A 4 x 4 block inside a lower frame, and a raised piece touching the border.
    cmMeshModel four = Picture({"1111119",
                                "1555519",
                                "1555511",
                                "1555511",
                                "1555511",
                                "1111111"});
    // The threshold 2 parts the frame of 1s from the raised 5s and 9s. The block has 16 cells and
    // stays; the 9s reach the border and are cleared with the frame.
    ASSERT_TRUE(four.IsolateCutOutParts(2, kNo));
    EXPECT_EQ(Drawn(four), (std::vector<std::string>{".......", ".5555..", ".5555..", ".5555..", ".5555..",
                                                     "......."}));

    cmMeshModel three = Picture({"11111",
                                 "15551",
                                 "15551",
                                 "15551",
                                 "11111"});
    const auto before = three.m_heights;
    // This block has 9 cells, one short of ten. With no piece left to keep, the call reports false
    // and must not have touched the heights.
    EXPECT_FALSE(three.IsolateCutOutParts(2, kNo));
    EXPECT_EQ(three.m_heights, before);
}

TEST(cmMeshModelEdits, PointsOnATriangleCountWithinTheTolerance)
{
    struct Case {
        double px, py;
        bool inside;
    };
    // Triangle (0, 0), (4, 0), (0, 4).
    for (const Case& c : {Case{1, 1, true}, Case{3, 3, false}, Case{2, 0, true},  // on an edge
                          Case{2, -0.001, true},                                  // within the tolerance
                          Case{2, -0.1, false}, Case{0, 0, true},                 // a corner
                          Case{5, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        EXPECT_EQ(cmMeshModel::IsPointInTriangle(0, 0, 4, 0, 0, 4, c.px, c.py, 0.01), c.inside);
    }
    // The three corners lie on one line, so even a point on that line, here the middle corner, is
    // refused.
    EXPECT_FALSE(cmMeshModel::IsPointInTriangle(0, 0, 1, 1, 2, 2, 1, 1, 0.01)) << "no area";
}

TEST(cmMeshModelEdits, RasterisedTrianglesTakeThePlaneHeightAtCellCentres)
{
    // A slope z = x over the lower-left half of a 4 x 4 grid at origin (10, 10, 1).
    cmMeshModel m(4, 4, 4, 4);
    m.SetOrigin(10, 10, 1);
    ASSERT_TRUE(m.RasteriseTriangle(gePoint3(10, 10, 1), gePoint3(14, 10, 5), gePoint3(10, 14, 1), true));
    // Corners are world points and heights are stored above the origin: the centre of cell (0, 0)
    // is at x = 10.5, where the slope is 1.5 high, and taking off the origin's 1 leaves 0.5.
    EXPECT_FLOAT_EQ(m.Height(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m.Height(2, 0), 2.5f);
    // The centre (1.5, 2.5) lies exactly on the diagonal x + y = 4, and such a cell is still
    // filled.
    EXPECT_FLOAT_EQ(m.Height(1, 2), 1.5f);
    EXPECT_EQ(m.Height(3, 3), kNo);
    EXPECT_EQ(m.Height(2, 2), kNo) << "the centre lies beyond the diagonal";

    // A flat triangle at 1 keeps the higher or the lower height as asked.
    const gePoint3 a(10, 10, 2), b(14, 10, 2), c(10, 14, 2);
    // World height 2 is stored as 1. With true the higher one wins, so 0.5 rises to 1 and 2.5
    // stays; with false the lower one wins and 2.5 drops to 1.
    ASSERT_TRUE(m.RasteriseTriangle(a, b, c, true));
    EXPECT_FLOAT_EQ(m.Height(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(m.Height(2, 0), 2.5f);
    ASSERT_TRUE(m.RasteriseTriangle(a, b, c, false));
    EXPECT_FLOAT_EQ(m.Height(2, 0), 1.0f);

    const auto before = m.m_heights;
    EXPECT_TRUE(m.RasteriseTriangle(a, a, b, true)) << "a degenerate triangle is no error";
    EXPECT_EQ(m.m_heights, before);
}

TEST(cmMeshModelEdits, HeightImageIndicesAndPalette)
{
    cmMeshModel m(4, 1, 4, 1);
    m.m_heights = {kNo, 2, 6, 10};
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(m.MakeHeightImageIndices(5, 250, pixels));
    // The range runs from 0 (a lowest height above 0 reads as 0) to 10.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 5 + 49, 5 + 147, 250}));
    EXPECT_FALSE(cmMeshModel().MakeHeightImageIndices(5, 250, pixels));

    // Entry 0 is the background colour as given, with a zero top byte. The other entries checked
    // fade from black to the first colour, and each channel drops to a multiple of 16: 255 becomes
    // 240 (0xF0), 128 stays and 10 becomes 0.
    const auto palette = cmMeshModel::MakeHeightImagePalette(0x00FFFF, 0x00FF00);
    EXPECT_EQ(palette[0], 0x00FF00u);
    EXPECT_EQ(palette[255], 0xFF00F0F0u);
    EXPECT_EQ(palette[128], 0xFF008080u);  // 255 * 128 / 255 = 128
    EXPECT_EQ(palette[10], 0xFF000000u);   // 10 is below 16

    // Into a picture: only an 8-bit one of the grid's size; index 0 and the background transparent.
    utImage image;
    // Two rows do not match the one-row grid, so the first picture is refused.
    image.Create(4, 2, 8);
    EXPECT_FALSE(m.MakeHeightImage(image, 5, 250, 0x00FFFF, 0x00FF00));
    image.Create(4, 1, 8);
    ASSERT_TRUE(m.MakeHeightImage(image, 5, 250, 0x00FFFF, 0x00FF00));
    EXPECT_EQ(image.GetPixelIndex(3, 0), 250);
    EXPECT_EQ(image.GetPaletteColour(255), 0x00F0F0u);
    EXPECT_TRUE(image.IsTransparent(0, 0));
    EXPECT_EQ(image.GetTransparentColour(), 0x00FF00u);
}
