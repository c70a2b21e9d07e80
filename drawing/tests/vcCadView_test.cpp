/*
 * Pins down how a view turns world coordinates and drawing calls into pixel operations. The tests
 * drive one view over a canvas that only records, then compare the recorded pens, lines, fills and
 * texts with pixels worked out by hand. Ordinary drawing lands on that canvas, while XOR drawing
 * and tips with a saved background go to the view's overlay, which reports changes through a
 * callback and can be painted onto a second recording canvas. The expected numbers rest on the
 * fixture's 200 by 100 pixel client area and, unless a test changes it, 10 pixels a unit.
 */
#include "drawing/vcCadView.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "drawing/vcCadViewDrawBuffer.h"
#include "drawing/vcRecordingCanvas.h"

namespace vcCadView_test {

using Op = vcRecordingCanvas::Op;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetCanvas(&canvas);
        view.SetClientSize(200, 100);
        // Drops whatever the setup itself recorded, so a test can index ops from 0: after one
        // SelectPen, ops[0] is the pen and ops[1] the first line.
        canvas.Clear();
    }
    vcCadView view;
    vcRecordingCanvas canvas;
};

// World y grows upwards and pixel y downwards, so rows count back from the last one, 99. At scale
// 4 with origin (-5, 2), the point (-5, 3) lies 4 pixels up, on row 95.
TEST_F(ViewTest, OriginMapsToTheBottomLeftPixelAndBack)
{
    EXPECT_DOUBLE_EQ(view.GetScale(), 10.0);
    EXPECT_EQ(view.WorldToClient({0, 0}), (vcPixel{0, 99}));
    EXPECT_EQ(view.ClientToWorld({0, 99}), gePoint2(0, 0));
    EXPECT_EQ(view.GetVisibleBox(), geBox2({0, 0}, {20, 10}));

    view.SetOrigin({-5, 2});
    view.SetScale(4.0);
    struct Case {
        gePoint2 world;
        vcPixel pixel;
    } cases[] = {
        {{-5, 2}, {0, 99}},
        {{0, 2}, {20, 99}},
        {{-5, 3}, {0, 95}},
        {{-4.9, 2.1}, {0, 99}},    // 0.4 rounds down
        {{-4.875, 2.125}, {1, 98}},  // 0.5 rounds up
        {{-6, 1}, {-3, 102}},      // outside the client area: -3.5 truncates toward zero
    };
    for (const Case& c : cases) {
        // Half a pixel is added before truncating. For (-6, 1) both offsets are -4 + 0.5 = -3.5,
        // cut to -3, which gives column -3 and row 99 + 3 = 102; a floor would give -4 and 103.
        EXPECT_EQ(view.WorldToClient(c.world), c.pixel) << c.world.x << "," << c.world.y;
    }
    // The inverse of the same mapping: x = -5 + 20 / 4 = 0 and y = 2 + (99 - 95) / 4 = 3.
    EXPECT_EQ(view.ClientToWorld({20, 95}), gePoint2(0, 3));
    // The client size over the scale, 50 by 25 units, added to the origin.
    EXPECT_EQ(view.GetVisibleBox(), geBox2({-5, 2}, {45, 27}));
    EXPECT_DOUBLE_EQ(view.GetWorldPickTolerance(), 1.0);
}

TEST_F(ViewTest, PenIsMadeOnlyWhenItChanges)
{
    view.SelectPen(0xFF, false);
    view.SelectPen(0xFF, false);
    view.SelectPen(0xFF, true);
    view.SelectPen(0xFF, true, true);
    // Four calls give three pens: the second repeats the first and is skipped, the third changes
    // the dots, and the fourth differs in its last argument alone.
    ASSERT_EQ(canvas.Count(Op::pen), 3u);
    EXPECT_TRUE(canvas.ops.back().dotted);

    // A new canvas gets the cached pen.
    vcRecordingCanvas other;
    view.SetCanvas(&other);
    ASSERT_EQ(other.ops.size(), 1u);
    EXPECT_EQ(other.ops[0].colour, 0xFFu);
}

TEST_F(ViewTest, PolylinesDrawWithTheCurrentPen)
{
    view.SelectPen(0x00FF00, false);
    const gePoint2 points[] = {{0, 0}, {1, 0}, {1, 1}};
    view.DrawPolyline(points, 3, false);
    view.DrawPolyline(points, 1, false);
    const vcPixel pixels[] = {{1, 1}, {5, 5}};
    view.DrawPixelPolyline(pixels, 2, false);
    // Three calls but two line operations, because a polyline of one point draws nothing.
    ASSERT_EQ(canvas.Count(Op::lines), 2u);
    EXPECT_EQ(canvas.ops[1].points, (std::vector<vcPixel>{{0, 99}, {10, 99}, {10, 89}}));
    EXPECT_EQ(canvas.ops[1].colour, 0x00FF00u);
    EXPECT_EQ(canvas.ops[2].points, (std::vector<vcPixel>{{1, 1}, {5, 5}}));

    std::vector<gePoint2>& scratch = view.GetScratchPoints();
    scratch = {{0, 0}, {2, 0}, {9, 9}};
    view.DrawPointArray(scratch, 2, false);
    // The count limits the drawing, not the size of the array: the third scratch point (9, 9) is
    // left out.
    EXPECT_EQ(canvas.ops.back().points.size(), 2u);
    EXPECT_THROW(view.DrawPointArray(std::vector<gePoint2>{}, 0, false), std::invalid_argument);
}

TEST_F(ViewTest, XorDrawingGoesToTheOverlayAndASecondDrawingRemovesIt)
{
    int changes = 0;
    view.GetOverlay().onChanged = [&] { ++changes; };
    view.SelectPen(0x0000FF, true);
    const gePoint2 points[] = {{0, 0}, {3, 4}};
    view.DrawPolyline(points, 2, true);
    view.DrawXorRectangle({1, 1}, {20, 10}, true, 0x808080);
    EXPECT_EQ(canvas.Count(Op::lines), 0u);
    ASSERT_EQ(view.GetOverlay().GetCount(), 2u);
    // The rectangle is stored as a closed line of five pixels that repeats its first corner, with
    // the right and bottom edges at the given coordinates.
    EXPECT_EQ(view.GetOverlay().GetItem(1).points,
              (std::vector<vcPixel>{{1, 1}, {20, 1}, {20, 10}, {1, 10}, {1, 1}}));
    // The rubber band leaves the cached pen as it was.
    EXPECT_EQ(view.GetPenColour(), 0x0000FFu);
    EXPECT_TRUE(view.IsPenDotted());

    // The same rectangle again removes it; a different one is added.
    view.DrawXorRectangle({1, 1}, {20, 10}, true, 0x808080);
    EXPECT_EQ(view.GetOverlay().GetCount(), 1u);
    view.DrawXorRectangle({1, 1}, {21, 10}, true, 0x808080);
    EXPECT_EQ(view.GetOverlay().GetCount(), 2u);
    view.DrawPolyline(points, 2, true);
    EXPECT_EQ(view.GetOverlay().GetCount(), 1u);
    // Two shapes added, the rectangle removed, a wider one added and the polyline removed: a
    // removal notifies just as an addition does.
    EXPECT_EQ(changes, 5);

    vcRecordingCanvas window;
    view.GetOverlay().Paint(window);
    ASSERT_EQ(window.Count(Op::lines), 1u);
    EXPECT_EQ(window.ops.back().colour, 0x808080u);
}

TEST_F(ViewTest, MarkerSquaresFillThenOutline)
{
    view.SelectPen(0x111111, true);
    view.DrawMarkerSquare({1, 1}, 3, 0x0000FF, false, true, 0xFFFFFF);
    // Unlike the rubber band, a marker replaces the cached pen with its own solid one.
    EXPECT_EQ(view.GetPenColour(), 0x0000FFu);
    EXPECT_FALSE(view.IsPenDotted());
    ASSERT_GE(canvas.ops.size(), 3u);
    const Op& fill = canvas.ops[canvas.ops.size() - 3];
    EXPECT_EQ(fill.kind, Op::fill);
    // The centre (1, 1) is pixel (10, 89), and 3 is the half side: 10 - 3 = 7 to 13 across, 89 - 3
    // = 86 to 92 down.
    EXPECT_EQ(fill.rect, (vcPixelRect{7, 86, 13, 92}));
    EXPECT_EQ(canvas.ops.back().points,
              (std::vector<vcPixel>{{7, 86}, {13, 86}, {13, 92}, {7, 92}, {7, 86}}));

    view.DrawMarkerSquare({1, 1}, 3, 0x0000FF, true, false, 0);
    view.DrawMarkerSquare({1, 1}, 3, 0x0000FF, true, false, 0);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(ViewTest, TextLabelsArePlacedAroundTheAnchor)
{
    // The recording canvas measures 7 pixels a character and 12 a line.
    struct Case {
        int placement;
        vcPixelRect box;
    } cases[] = {
        {0, {98, 74, 130, 102}}, {1, {84, 74, 116, 102}}, {2, {70, 74, 102, 102}}, {3, {84, 86, 116, 114}},
        {4, {70, 98, 102, 126}}, {5, {84, 98, 116, 126}}, {9, {98, 98, 130, 126}},
    };
    for (const Case& c : cases) {
        vcPixelRect box;
        canvas.Clear();
        ASSERT_TRUE(view.DrawTextLabel(L"abcd\nx", 100, 100, box, nullptr, true, c.placement, 0x0000FF));
        // The text is 4 * 7 = 28 by 2 * 12 = 24 pixels, plus a margin of 2 on each side: 32 by 28.
        // The margin lies outside the anchor, so placement 0 starts at 100 - 2 = 98 and ends at
        // row 100 + 2 = 102.
        EXPECT_EQ(box, c.box) << "placement " << c.placement;
        ASSERT_EQ(canvas.Count(Op::text), 2u);
        EXPECT_EQ(canvas.ops[1].x, c.box.left + 2);
        EXPECT_EQ(canvas.ops[1].y, c.box.top + 2 + 12);
        EXPECT_TRUE(canvas.ops[1].transparent);
    }
    vcPixelRect box;
    EXPECT_FALSE(view.DrawTextLabel(L"", 0, 0, box, nullptr, true, 0, 0));
}

TEST_F(ViewTest, TextLabelsDropEmptyLinesAndStopAtTwenty)
{
    std::wstring text = L"first\n\n\nsecond";
    for (int i = 0; i < 25; ++i)
        text += L"\nline";
    vcPixelRect box;
    view.DrawTextLabel(text, 0, 0, box, nullptr, false, 9, 0);
    ASSERT_EQ(canvas.Count(Op::text), 20u);
    EXPECT_EQ(canvas.ops[1].str, L"second");
    // Of 27 lines with text, 20 are kept; the dropped empty ones add no height either.
    EXPECT_EQ(box.bottom - box.top, 20 * 12 + 4);
}

TEST_F(ViewTest, SavedBackgroundKeepsATipUntilItIsRestored)
{
    vcSavedBackground saved;
    vcPixelRect box;
    view.DrawTextLabel(L"X: 1.000", 10, 10, box, &saved, false, 9, 0);
    // Passing a saved background sends the text to the overlay instead of the canvas.
    EXPECT_EQ(canvas.Count(Op::text), 0u);
    ASSERT_EQ(view.GetOverlay().GetCount(), 1u);
    EXPECT_EQ(saved.rect, box);
    vcRecordingCanvas window;
    view.GetOverlay().Paint(window);
    ASSERT_EQ(window.Count(Op::text), 1u);
    EXPECT_EQ(window.ops[0].str, L"X: 1.000");
    EXPECT_FALSE(window.ops[0].transparent);

    view.RestoreBackground(saved, box);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    // The id goes back to 0, which is how the second restore below finds nothing to remove.
    EXPECT_EQ(saved.id, 0u);
    view.RestoreBackground(saved, box);  // twice is harmless
}

TEST_F(ViewTest, ADrawBufferShowsItsFeedbackOnceWhenItEnds)
{
    int changes = 0;
    view.GetOverlay().onChanged = [&] { ++changes; };
    const gePoint2 before[] = {{0, 0}, {3, 4}};
    const gePoint2 after[] = {{1, 0}, {4, 4}};
    view.DrawPolyline(before, 2, true);
    EXPECT_EQ(changes, 1);
    {
        vcCadViewDrawBuffer buffer(&view);
        view.DrawPolyline(before, 2, true);  // the old outline away
        view.DrawPolyline(after, 2, true);   // the new one drawn
        EXPECT_EQ(changes, 1);
        buffer.End();
        EXPECT_EQ(changes, 2);
        // Neither a second End nor the destructor after it notifies again.
        buffer.End();
    }
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(view.GetOverlay().GetCount(), 1u);
    EXPECT_EQ(view.GetOverlay().GetItem(0).points, (std::vector<vcPixel>{{10, 99}, {40, 59}}));
    {
        vcCadViewDrawBuffer idle(&view);  // nothing drawn: nothing to show
    }
    EXPECT_EQ(changes, 2);
}

}  // namespace vcCadView_test
