/*
 * Draws tiny images as strings of digits, traces the regions of one index and compares the
 * boundaries with corner chains and areas worked out by hand. The tracer is given the image
 * together with a flag, true for images made with new and false for the one on the stack. A trace
 * with nothing to report is expected to give a null list, not an empty one, and to leave the
 * image's indices unchanged, so one tracer can run again on the same image. The remaining tests
 * check how a cell mask packs its bits and how closed contours are drawn into it.
 */
#include "import/trace/ImgBoundaryTracer.h"

#include "components/cmCellMask.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ImgBoundaryTracer_test {

namespace {

using Points = std::vector<imgBoundaryPoint>;

// An image from rows of characters: '1' is index 1, anything else 0. Row 0 is the first string.
imgIndexedImage* Image(const std::vector<std::string>& rows)
{
    // The first row sets the width for all, so there must be at least one row and none longer than
    // the first.
    auto* image = new imgIndexedImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            image->SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '1' ? 1 : 0);
    return image;
}

std::vector<uint8_t> Pixels(const imgIndexedImage& image)
{
    // Copies only the first GetWidth() bytes of each row, so whatever a row may hold beyond its
    // width stays out of the comparison.
    std::vector<uint8_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        out.insert(out.end(), image.Row(y), image.Row(y) + image.GetWidth());
    return out;
}

// Only Update counts down. With 2, the first call leaves 1 and says go on, the second leaves 0 and
// says stop, and IsCancelled is true from then on.
class CancelAfter : public utProgressBar {
public:
    explicit CancelAfter(int polls) : m_left(polls) {}
    bool SetPercent(int) override { return true; }
    bool Update() override { return --m_left > 0; }
    bool IsCancelled() override { return m_left <= 0; }
    bool SetText(const std::wstring&, bool) override { return true; }

private:
    int m_left;
};

TEST(ImgBoundaryTracer, RegionsTraceToTheirCornerChains)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Points points;
        double area;
    };
    // Chains hold every pixel corner along a side, not just the turns: the 2x2 block covers
    // corners 1 to 3 each way and so has eight points. They start at the top left and go along the
    // top row first.
    const Case cases[] = {
        {"2x2 block", {"0000", "0110", "0110", "0000"},
         {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}, 4},
        {"row of three", {"00000", "01110", "00000"},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}, 3},
        // A region filling a whole small image: the walk's point limit must leave room for it.
        {"2x2 image of ones", {"11", "11"}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 4},
        {"3x1 image of ones", {"111"}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImgBoundaryTracer tracer(Image(c.rows), true);
        auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        const imgBoundary& b = *list->front();
        EXPECT_FALSE(b.IsHole());
        EXPECT_EQ(b.Points(), c.points);
        EXPECT_DOUBLE_EQ(b.GetArea(), c.area);
    }
}

TEST(ImgBoundaryTracer, AHoleGetsItsOwnBoundaryAndTheMinimumAreaDropsSmallOnes)
{
    // A five by five block lacking the pixel at (3, 3). The outer area is 25, not 24, because the
    // hole isn't subtracted, and the hole's points run in the opposite sense to an outer chain.
    const std::vector<std::string> rows = {"0000000", "0111110", "0111110", "0110110", "0111110", "0111110", "0000000"};
    ImgBoundaryTracer tracer(Image(rows), true);
    auto all = tracer.TraceColourBoundaries(1, 0, nullptr);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    const imgBoundary& outer = *all->front();
    const imgBoundary& hole = *all->back();
    EXPECT_FALSE(outer.IsHole());
    EXPECT_DOUBLE_EQ(outer.GetArea(), 25);
    EXPECT_TRUE(hole.IsHole());
    EXPECT_EQ(hole.Points(), (Points{{4, 3}, {3, 3}, {3, 4}, {4, 4}}));
    EXPECT_DOUBLE_EQ(hole.GetArea(), 1);

    // The minimum of 2 drops the hole, whose area is 1, and keeps the outer boundary.
    auto kept = tracer.TraceColourBoundaries(1, 2, nullptr);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_FALSE(kept->front()->IsHole());
}

TEST(ImgBoundaryTracer, NothingToTraceGivesNone)
{
    {
        // A lone pixel gives no boundary even with a minimum area of 0.
        ImgBoundaryTracer isolated(Image({"000", "010", "000"}), true);
        EXPECT_FALSE(isolated.TraceColourBoundaries(1, 0, nullptr));
    }
    {
        ImgBoundaryTracer zeros(Image({"000", "000"}), true);
        EXPECT_FALSE(zeros.TraceColourBoundaries(1, 0, nullptr));
    }
    ImgBoundaryTracer block(Image({"0000", "0110", "0110", "0000"}), true);
    // Neither index fits in a pixel's byte. Narrowed to one, 256 would become 0, which this image
    // does contain.
    EXPECT_FALSE(block.TraceColourBoundaries(256, 0, nullptr));
    EXPECT_FALSE(block.TraceColourBoundaries(-1, 0, nullptr));
    imgIndexedImage noPixels(0, 5);
    EXPECT_FALSE(noPixels.HasPixels());
    ImgBoundaryTracer empty(&noPixels, false);
    EXPECT_FALSE(empty.TraceColourBoundaries(1, 0, nullptr));
    EXPECT_FALSE(imgIndexedImage(4, 4, nullptr, 257).HasPixels());
}

TEST(ImgBoundaryTracer, ARingOnePixelWideGetsNoHoleBoundary)
{
    // The outer walk marks every ring pixel, so the scan starts no walk on the hole's far side.
    ImgBoundaryTracer tracer(Image({"00000", "01110", "01010", "01110", "00000"}), true);
    // The minimum of 0 means area can't be why the hole is missing.
    auto list = tracer.TraceColourBoundaries(1, 0, nullptr);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_FALSE(list->front()->IsHole());
}

TEST(ImgBoundaryTracer, TheImageKeepsItsIndicesWhateverTheOutcome)
{
    // Three regions of four pixels each: a minimum of 2 keeps them all and 100 drops them all.
    const std::vector<std::string> rows = {"0000000", "0110110", "0110110", "0000000", "0111100", "0000000"};
    {
        ImgBoundaryTracer tracer(Image(rows), true);
        // Tracing marks pixels in the image itself, so the comparison needs a copy taken
        // beforehand.
        const auto before = Pixels(*tracer.GetImage());
        ASSERT_TRUE(tracer.TraceColourBoundaries(1, 2, nullptr));
        EXPECT_EQ(Pixels(*tracer.GetImage()), before);
        // Every region is smaller than the minimum: no list, nothing left marked.
        EXPECT_FALSE(tracer.TraceColourBoundaries(1, 100, nullptr));
        EXPECT_EQ(Pixels(*tracer.GetImage()), before);
    }
    {
        ImgBoundaryTracer tracer(Image(rows), true);
        const auto before = Pixels(*tracer.GetImage());
        // The first Update says go on, so the cancel comes only at the second.
        CancelAfter cancel(2);
        EXPECT_FALSE(tracer.TraceColourBoundaries(1, 0, &cancel));
        EXPECT_EQ(Pixels(*tracer.GetImage()), before);
    }
}

TEST(cmCellMask, RowsArePaddedToEvenBytesWithTheLeftCellInTheHighBit)
{
    // 17 cells need three bytes, padded to four, and three rows make 12.
    cmCellMask mask(17, 3);
    EXPECT_EQ(mask.bytesPerRow, 4);
    EXPECT_EQ(mask.bits.size(), 12u);
    // Cell (9, 1) is in byte 1 * 4 + 9 / 8 = 5, second bit from the high end: 0x40.
    mask.SetBit(9, 1);
    EXPECT_EQ(mask.bits[5], 0x40);
    EXPECT_TRUE(mask.GetBit(9, 1));
    EXPECT_FALSE(mask.GetBit(8, 1));
    // Column 17 has a bit in the padding but lies past the width, so it reads as clear.
    EXPECT_FALSE(mask.GetBit(17, 1));
    EXPECT_FALSE(cmCellMask(0, 3).HasData());
}

vdContour* Square(double x0, double y0, double x1, double y1, bool close = true)
{
    auto* c = new vdContour(-1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    // Without this last side the contour stops at (x0, y1) and stays open.
    if (close)
        c->LineTo(x0, y0);
    return c;
}

TEST(RasteriseContoursToMask, AnInnerContourLeavesItsAreaClearAndOpenOnesDrawNothing)
{
    // The box is as many units across as the masks have cells, so contour coordinates and cell
    // numbers agree.
    const geBox2 box(gePoint2(0, 0), gePoint2(20, 20));
    {
        cmCellMask mask(20, 20);
        mask.SetBit(0, 0);
        vdContourGroup open(true);
        open.AddContour(Square(2, 2, 18, 18, false));
        const auto before = mask.bits;
        EXPECT_FALSE(RasteriseContoursToMask(mask, box, &open));
        EXPECT_EQ(mask.bits, before);
        EXPECT_FALSE(RasteriseContoursToMask(mask, box, nullptr));
        EXPECT_FALSE(RasteriseContoursToMask(mask, geBox2(), &open));
    }
    cmCellMask mask(20, 20);
    mask.SetBit(0, 0);
    vdContourGroup ring(true);
    // Both squares run the same way round, so the clear middle comes from lying inside two
    // contours, not from opposite directions.
    ring.AddContour(Square(2, 2, 18, 18));
    ring.AddContour(Square(7, 7, 13, 13));
    ASSERT_TRUE(RasteriseContoursToMask(mask, box, &ring));
    // Ring cells and both outlines set, the hole's inside and everything outside as it was.
    for (auto [x, y] : {std::pair{4, 4}, {2, 2}, {18, 18}, {15, 10}, {7, 10}, {13, 13}})
        EXPECT_TRUE(mask.GetBit(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{10, 10}, {8, 8}, {12, 12}, {1, 1}, {19, 10}, {10, 19}})
        EXPECT_FALSE(mask.GetBit(x, y)) << x << "," << y;
    // Set before drawing and outside the ring, this cell shows that drawing adds to the mask
    // without clearing it first.
    EXPECT_TRUE(mask.GetBit(0, 0));
}

}  // namespace

}  // namespace ImgBoundaryTracer_test
