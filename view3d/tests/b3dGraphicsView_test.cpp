/*
 * Checks the pen and polyline calls of a 3d view through a double that records pen changes and
 * strips.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view3d/b3dRecordingView.h"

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
    // The fourth point lies beyond the count of 3 passed below, so it must not appear in the
    // strip.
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

}  // namespace
