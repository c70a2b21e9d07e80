#include <gtest/gtest.h>

#include <vector>

#include "geometry/b3dRecordingView.h"

namespace {

TEST(b3dGraphicsView, ThePenChangesOnlyForAnotherColour)
{
    b3dRecordingView view;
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
    EXPECT_FALSE(view.DrawPolylineAtHeight(pts, 0, 2));
}

TEST(b3dGraphicsView, MarkersAndBoxEdgesAreShortStrips)
{
    b3dRecordingView view;
    const gePoint3 pts[] = {{1, 2, 3}, {5, 5, 5}};
    EXPECT_TRUE(view.DrawCrossMarkers(pts, 0.5, 1));
    ASSERT_EQ(view.strips.size(), 2u);
    EXPECT_EQ(view.strips[0].points, (std::vector<gePoint3>{{0.5, 2, 3}, {1.5, 2, 3}}));
    EXPECT_EQ(view.strips[1].points, (std::vector<gePoint3>{{1, 1.5, 3}, {1, 2.5, 3}}));

    view.strips.clear();
    EXPECT_TRUE(view.DrawBoxEdges(geBox3()));
    EXPECT_TRUE(view.strips.empty());
    EXPECT_TRUE(view.DrawBoxEdges(geBox3({0, 0, 0}, {1, 2, 3})));
    ASSERT_EQ(view.strips.size(), 6u);  // bottom and top loops, four sides
    EXPECT_EQ(view.strips[0].points.front(), view.strips[0].points.back());
    EXPECT_EQ(view.strips[5].points, (std::vector<gePoint3>{{0, 2, 0}, {0, 2, 3}}));
    view.failDrawing = true;
    EXPECT_FALSE(view.DrawCrossMarkers(pts, 1, 2));
}

TEST(b3dGraphicsView, ChangingTheRotaryDisplayModeRepaints)
{
    b3dRecordingView view;
    view.SetRotaryDisplayMode(0);
    EXPECT_EQ(view.redraws, 0);
    view.SetRotaryDisplayMode(1);
    view.SetRotaryDisplayMode(0);
    EXPECT_EQ(view.redraws, 2);
    EXPECT_EQ(view.GetRotaryDisplayMode(), 0);
}

}  // namespace
