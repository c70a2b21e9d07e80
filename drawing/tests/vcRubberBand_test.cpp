/*
 * Checks the rubber-band box that a drag draws in a view. Begin fixes the anchor, Update moves the
 * far corner and redraws, and GetBox and IsCrossing answer from the stored points. The view is
 * optional: with a null view only the geometry is worked out.
 */
#include "drawing/vcRubberBand.h"

#include <gtest/gtest.h>

#include "drawing/vcCadView.h"

TEST(vcRubberBand, BoxesFollowTheCentredAndSquareFlags)
{
    // Flags and drag target, with the box expected from an anchor at the origin. Square takes the
    // longer side and keeps each direction: (3, -1) becomes (3, -3), so the box runs from (0, -3)
    // to (3, 0). Centred mirrors the corner through the anchor.
    struct Case {
        bool centred;
        bool square;
        gePoint2 to;
        geBox2 box;
    } cases[] = {
        {false, false, {3, -1}, geBox2({0, -1}, {3, 0})},
        {true, false, {3, -1}, geBox2({-3, -1}, {3, 1})},
        {true, true, {3, -1}, geBox2({-3, -3}, {3, 3})},
        {false, true, {3, -1}, geBox2({0, -3}, {3, 0})},
        {false, true, {-1, 0}, geBox2({-1, 0}, {0, 1})},  // a zero component counts as positive
    };
    for (const Case& c : cases) {
        vcRubberBand band(true, vcRubberBand::toolColour);
        band.Begin({10, 10}, {0, 0});
        geBox2 box;
        EXPECT_FALSE(band.GetBox(box));  // no current point yet
        band.Update(nullptr, {40, 20}, c.to, c.centred, c.square, false);
        ASSERT_TRUE(band.GetBox(box));
        EXPECT_EQ(box, c.box) << c.centred << c.square;
    }
}

TEST(vcRubberBand, RightToLeftDragsCross)
{
    vcRubberBand band(true, vcRubberBand::toolColour);
    band.Begin({10, 10}, {5, 5});
    EXPECT_FALSE(band.IsCrossing());
    // Only x decides: 4.9 lies left of the anchor's 5, so the drag crosses.
    band.Update(nullptr, {0, 0}, {4.9, 5}, false, false, false);
    EXPECT_TRUE(band.IsCrossing());
    band.Update(nullptr, {0, 0}, {5, 9}, false, false, false);
    EXPECT_FALSE(band.IsCrossing());  // straight up
    band.Update(nullptr, {0, 0}, {6, 1}, false, false, false);
    EXPECT_FALSE(band.IsCrossing());
}

TEST(vcRubberBand, TheBandIsFeedbackThatEachUpdateReplaces)
{
    vcCadView view;
    view.SetClientSize(200, 100);
    vcRubberBand band(true, vcRubberBand::nodeEditColour);
    band.Begin({0, 99}, {0, 0});
    band.Erase(&view, true);  // nothing shown yet: nothing taken away
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    band.Update(&view, {20, 89}, {2, 1}, false, false, true);
    band.Update(&view, {30, 79}, {3, 2}, false, false, true);
    ASSERT_EQ(view.GetOverlay().GetCount(), 1u);
    const vcOverlayItem& item = view.GetOverlay().GetItem(0);
    EXPECT_TRUE(item.dotted);
    EXPECT_EQ(item.colour, vcRubberBand::nodeEditColour);
    // The outline is closed, so the first pixel comes again as the fifth. Only the second update's
    // corner (30, 79) shows.
    EXPECT_EQ(item.points, (std::vector<vcPixel>{{0, 99}, {30, 99}, {30, 79}, {0, 79}, {0, 99}}));

    // After a repaint the tool shows it again from its paint hook; Erase takes it away.
    view.GetOverlay().Clear();
    band.Draw(&view);
    EXPECT_EQ(view.GetOverlay().GetCount(), 1u);
    band.Erase(&view, true);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    geBox2 box;
    EXPECT_TRUE(band.GetBox(box));  // the points stay for the tool's final box
}
