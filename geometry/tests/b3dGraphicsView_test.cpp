/*
 * Checks the drawing helpers of the view through a recording view that stores strips, pixel lines,
 * quads and triangles instead of showing them. Each test sets the pen or the window size, calls a
 * helper, and compares the recorded shapes, colours and return values. Setting failDrawing makes
 * the recorder refuse to draw, which tells a helper that drew nothing from one whose drawing
 * failed. The last test follows the rotary display mode from a command to the wrap request and
 * back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"

namespace {

TEST(b3dGraphicsView, ThePenChangesOnlyForAnotherColour)
{
    b3dRecordingView view;
    // Black is already the pen's colour, so this call must leave no entry in penChanges, just like
    // the repeated 0x0000FF.
    view.SetPenColour(0);  // the pen starts black
    view.SetPenColour(0x0000FF);
    view.SetPenColour(0x0000FF);
    view.SetPenColour(0x00FF00);
    EXPECT_EQ(view.penChanges, (std::vector<uint32_t>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(view.GetPenColour(), 0x00FF00u);
}

TEST(b3dGraphicsView, APolylineAtHeightIsOneStripInThePenColour)
{
    b3dRecordingView view;
    view.SetPenColour(0x123456);
    const gePoint2 pts[] = {{0, 0}, {1, 0}, {1, 2}, {9, 9}};
    // The count of 3 rules, not the array's length: the fourth point (9, 9) must not appear in the
    // strip.
    EXPECT_TRUE(view.DrawPolylineAtHeight(pts, 2.5, 3));
    ASSERT_EQ(view.strips.size(), 1u);
    EXPECT_EQ(view.strips[0].colour, 0x123456u);
    EXPECT_EQ(view.strips[0].points,
              (std::vector<gePoint3>{{0, 0, 2.5}, {1, 0, 2.5}, {1, 2, 2.5}}));

    // Fewer than two points draw nothing and are no failure.
    view.failDrawing = true;
    EXPECT_TRUE(view.DrawPolylineAtHeight(pts, 0, 1));
    EXPECT_TRUE(view.DrawPolyline(std::vector<gePoint3>{}));
    EXPECT_EQ(view.strips.size(), 1u);
    // Two points are enough for a strip, so the failure set above comes through, which shows that
    // the two calls before it never tried to draw.
    EXPECT_FALSE(view.DrawPolylineAtHeight(pts, 0, 2));
}

TEST(b3dGraphicsView, MarkersArePlusSignsOfWholePixelsAtTheWindowPosition)
{
    b3dRecordingView view;
    view.OnSize(200, 100);
    const std::vector<gePoint3> pts = {{1, 2, 3}, {5, 5, 5}, {-4, 1, 0}};
    view.SetPenColour(0xF00000);
    EXPECT_TRUE(view.DrawCrossMarkers(pts.data(), 2.0, 1));
    // One marker is two lines, the horizontal one first. Line ends are exclusive: with x at 100
    // the line runs from 98 to 103 and covers pixels 98 to 102.
    ASSERT_EQ(view.pixelLines.size(), 2u);
    int x = 0, y = 0;
    ASSERT_TRUE(view.ProjectToPixel(pts[0], x, y));
    // Half size 2: five pixels across and down, centred on the point.
    EXPECT_EQ(view.pixelLines[0].x0, x - 2);
    EXPECT_EQ(view.pixelLines[0].x1, x + 3);
    EXPECT_EQ(view.pixelLines[0].y0, y);
    EXPECT_EQ(view.pixelLines[1].y0, y - 2);
    EXPECT_EQ(view.pixelLines[1].y1, y + 3);
    EXPECT_EQ(view.pixelLines[1].colour, 0xF00000u);
    // A count of 0 marks every point.
    view.pixelLines.clear();
    EXPECT_TRUE(view.DrawCrossMarkers(pts, 2.0, 0));
    EXPECT_EQ(view.pixelLines.size(), 6u);
    view.failDrawing = true;
    EXPECT_FALSE(view.DrawCrossMarkers(pts, 1, 2));
}

TEST(b3dGraphicsView, BoxEdgesAreTwelveEdgesInSixStrips)
{
    b3dRecordingView view;
    // A default box is empty: no strips are drawn, and that counts as success.
    EXPECT_TRUE(view.DrawBoxEdges(geBox3()));
    EXPECT_TRUE(view.strips.empty());
    EXPECT_TRUE(view.DrawBoxEdges(geBox3({0, 0, 0}, {1, 2, 3})));
    ASSERT_EQ(view.strips.size(), 6u);  // bottom and top loops, four sides
    // Each loop repeats its first point to close, giving 4 edges in one strip; two loops and four
    // single sides make 12 edges.
    EXPECT_EQ(view.strips[0].points.front(), view.strips[0].points.back());
    EXPECT_EQ(view.strips[5].points, (std::vector<gePoint3>{{0, 2, 0}, {0, 2, 3}}));
}

TEST(b3dGraphicsView, ADraggedOutlineIsGreyAndReportsThePixelsItCovers)
{
    b3dRecordingView view;
    b3dRecordingRenderer renderer;
    view.SetRenderer(&renderer);
    view.OnSize(200, 100);
    view.SetPenColour(0x123456);
    const gePoint3 pts[] = {{0, 0, 0}, {2, 1, 0}, {1, 3, 0}};
    const gePoint3 offset(1, 1, 0);
    b3dRect rect;
    // Setting the renderer and the size may have logged calls, so the log is emptied to leave just
    // those of the drag.
    renderer.calls.clear();
    EXPECT_TRUE(view.DrawDragPolyline(pts, 3, offset, &rect, true));
    ASSERT_EQ(view.strips.size(), 1u);
    EXPECT_EQ(view.strips[0].colour, 0x666666u);
    EXPECT_FALSE(view.strips[0].depthTest);  // over everything
    // The third point (1, 3, 0) moved by the offset (1, 1, 0).
    EXPECT_EQ(view.strips[0].points[2], gePoint3(2, 4, 0));
    EXPECT_EQ(view.GetPenColour(), 0x123456u);  // the pen comes back
    EXPECT_TRUE(view.IsDepthTestOn());
    // The rectangle holds every moved point's pixel.
    for (const gePoint3& p : view.strips[0].points) {
        int x = 0, y = 0;
        ASSERT_TRUE(view.ProjectToPixel(p, x, y));
        // Right and bottom are exclusive, so a point on the last covered column has x = right - 1.
        EXPECT_TRUE(x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) << x << "," << y;
    }
    // Presented at once, as the desktop shows nothing drawn into a front buffer.
    ASSERT_FALSE(renderer.calls.empty());
    // A search that may match at position 0 alone is a prefix test, so the rectangle's numbers
    // after the words do not matter.
    EXPECT_EQ(renderer.calls.back().rfind("swap rect", 0), 0u);
    renderer.calls.clear();
    // The rectangle is optional, and without the last flag nothing is swapped to the screen.
    EXPECT_TRUE(view.DrawDragPolyline(pts, 3, offset, nullptr, false));
    EXPECT_TRUE(renderer.calls.empty());
}

TEST(b3dGraphicsView, ArrowsPointAlongTheirAxisWithTheirLetterBeyondTheTip)
{
    b3dRecordingView view;
    b3dGraphicsView::ArrowShape shape;
    shape.length = 10;
    EXPECT_TRUE(view.DrawArrowX({1, 1, 0}, shape, 0x0000C8, false));
    // The outline, then the two strokes of the X.
    ASSERT_EQ(view.strips.size(), 3u);
    EXPECT_EQ(view.strips[0].points.size(), 8u);
    EXPECT_EQ(view.strips[0].points[3], gePoint3(11, 1, 0));  // the tip at the length
    EXPECT_EQ(view.strips[0].colour, 0x0000C8u);
    for (size_t i = 1; i < 3; ++i)
        for (const gePoint3& p : view.strips[i].points)
            EXPECT_GT(p.x, 11 + shape.labelGap * 10 - shape.labelWidth * 10 * shape.labelStroke);
    view.strips.clear();
    EXPECT_TRUE(view.DrawArrowY({0, 0, 2}, shape, 0x00C800, true));
    ASSERT_EQ(view.quads.size(), 1u);  // the shaft
    ASSERT_EQ(view.triangles.size(), 1u);  // the head
    EXPECT_EQ(view.triangles[0].corners[1], gePoint3(0, 10, 2));
    EXPECT_EQ(view.triangles[0].normal, gePoint3(0, 0, 1));
    EXPECT_EQ(view.quads[0].colour, 0x00C800u);
    EXPECT_EQ(view.strips.size(), 3u);  // the Y's three strokes
    EXPECT_FALSE(view.IsColourMaterialOn());
}

TEST(b3dGraphicsView, TheRotaryDisplayModeIsWhatTheWrapCouldShow)
{
    b3dRecordingView view;
    view.SetRotaryDisplayMode(1);
    EXPECT_EQ(view.GetRotaryDisplayMode(), 1);
    // Starts true so that the check must really write false: mode 1 is not the flat one.
    bool flat = true;
    view.GetCommandCheck(33256, flat);
    EXPECT_FALSE(flat);
    view.OnCommand(33257);
    EXPECT_EQ(view.GetRotaryDisplayMode(), 2);
    view.OnCommand(33257);  // already shown: not asked again
    view.OnCommand(33256);
    EXPECT_EQ(view.GetRotaryDisplayMode(), 0);
    EXPECT_EQ(view.wrapRequests, (std::vector<int>{1, 2, 0}));
    // Nothing to wrap (no job): the display stays flat.
    view.wrapAnswer = 0;
    // The view asks for mode 1 but keeps the answer it gets, 0, so the mode can differ from what
    // was requested.
    view.SetRotaryDisplayMode(1);
    EXPECT_EQ(view.GetRotaryDisplayMode(), 0);
    EXPECT_GT(view.redraws, 0);
}

}  // namespace
