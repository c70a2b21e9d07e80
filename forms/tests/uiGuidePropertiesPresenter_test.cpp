// The guide properties dialog without its window, over a real job's guide lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiGuidePropertiesPresenter.h"
#include "util/utMessagePresenter.h"

namespace {

// The presenter's spacing and copies are static and so outlive any one dialog, while each dialog
// keeps its own current, typed, target and oneGuide values.
class GuideDialogTest : public FormDocTest {
protected:
    // gtest builds a new fixture for each test, so resetting the two statics here keeps the 10 and
    // 3, or the refused 0, of one test from leaking into the next.
    GuideDialogTest()
    {
        uiGuidePropertiesPresenter::spacing = 1.0;
        uiGuidePropertiesPresenter::copies = 1;
    }
    vcGuideLineManager& Guides() { return *doc->GetGuideLineManager(); }
    vcGuideLine* AddGuide(double x, double y, double angle)
    {
        auto* guide = new vcGuideLine(x, y, angle);
        doc->AddGuideLine(guide, &view, false);
        return guide;
    }
    // Steps from the first guide without a bounds check, so i must be below GetCount(); the tests
    // assert the count before they use an index from it.
    vcGuideLine* Guide(int i) { return *std::next(Guides().GetGuides().begin(), i); }
    // Every guide's point, in the manager's order.
    std::vector<gePoint2> Points()
    {
        std::vector<gePoint2> points;
        for (const vcGuideLine* guide : Guides().GetGuides())
            points.push_back(guide->GetPosition());
        return points;
    }
};

TEST_F(GuideDialogTest, CopiesAtASpacingFollowTheGuideAndKeepItsLock)
{
    struct Case {
        double angle;
        gePoint2 at;
        std::vector<gePoint2> copies;
    };
    // With spacing 10, copy k of the vertical guide lies at x = 5 + 10k, so the third is at 35.
    // The 45 degree guide starts from 0 instead, so its third is at 30, and y stays 7.
    const Case cases[] = {
        {90, {5, 7}, {{15, 7}, {25, 7}, {35, 7}}},    // vertical: along x from x = 5
        {0, {5, 7}, {{5, 17}, {5, 27}, {5, 37}}},     // horizontal: along y from y = 7
        {45, {5, 7}, {{10, 7}, {20, 7}, {30, 7}}},    // angled: along x from position 0
    };
    for (const Case& c : cases) {
        // Leaves the manager empty, so this case's guide has index 0 and its copies 1 to 3.
        Guides().DeleteAll();
        vcGuideLine* guide = AddGuide(c.at.x, c.at.y, c.angle);
        uiGuidePropertiesPresenter dialog(guide, &view, doc.get());
        dialog.oneGuide = false;
        uiGuidePropertiesPresenter::spacing = 10;
        uiGuidePropertiesPresenter::copies = 3;
        // Locked before Create, because the copies take over the lock the guide has at that
        // moment.
        dialog.SetLocked(true);
        ASSERT_TRUE(dialog.Create()) << c.angle;
        std::vector<gePoint2> points = Points();
        ASSERT_EQ(points.size(), 4u) << c.angle;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[i + 1].x, c.copies[i].x, 1e-9) << c.angle << " copy " << i;
            EXPECT_NEAR(points[i + 1].y, c.copies[i].y, 1e-9) << c.angle << " copy " << i;
            EXPECT_TRUE(Guide(i + 1)->IsLocked());
            EXPECT_DOUBLE_EQ(Guide(i + 1)->GetAngle(), guide->GetAngle());
        }
        EXPECT_TRUE(guide->IsLocked());
    }
}

TEST_F(GuideDialogTest, ZeroSpacingIsRefusedWithAMessageAndCopiesStayWithinOneTo999)
{
    vcGuideLine* guide = AddGuide(5, 0, 90);
    uiGuidePropertiesPresenter dialog(guide, &view, doc.get());
    dialog.oneGuide = false;
    uiGuidePropertiesPresenter::spacing = 0;
    // In place before Create, so that the refusal's message is recorded and can be counted.
    utScopedMessageResponder boxes;
    EXPECT_FALSE(dialog.Create());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].style, 128u);
    EXPECT_EQ(Guides().GetCount(), 1);
    EXPECT_EQ(uiGuidePropertiesPresenter::ClampCopies(0), 1);
    EXPECT_EQ(uiGuidePropertiesPresenter::ClampCopies(1500), 999);
    EXPECT_EQ(uiGuidePropertiesPresenter::ClampCopies(12), 12);
}

TEST_F(GuideDialogTest, MoveTakesTheTypedPositionAndOneNewGuideBecomesTheOneEdited)
{
    vcGuideLine* guide = AddGuide(5, 3, 90);
    uiGuidePropertiesPresenter dialog(guide, &view, doc.get());
    EXPECT_DOUBLE_EQ(dialog.current, 5);
    // A difference of 0.0005 counts as no move, whereas 12 against 5 does.
    dialog.typed = 5.0005;
    EXPECT_FALSE(dialog.CanMove());
    dialog.typed = 12;
    EXPECT_TRUE(dialog.CanMove());
    dialog.Move();
    EXPECT_DOUBLE_EQ(guide->GetPosition().x, 12);
    EXPECT_DOUBLE_EQ(guide->GetPosition().y, 3);
    // Move brings current up to the typed 12, so the two agree again and there is nothing left to
    // move.
    EXPECT_DOUBLE_EQ(dialog.current, 12);
    EXPECT_FALSE(dialog.CanMove());

    // One new guide at the target; one at the guide's own place is not made.
    dialog.target = 12.0005;
    // 12.0005 is within the same small tolerance of the guide at 12, so Create makes nothing.
    EXPECT_FALSE(dialog.Create());
    dialog.target = 30;
    ASSERT_TRUE(dialog.Create());
    ASSERT_EQ(Guides().GetCount(), 2);
    // The old guide stays at index 0, and the dialog now edits the new one.
    EXPECT_EQ(dialog.GetGuide(), Guide(1));
    EXPECT_DOUBLE_EQ(dialog.GetGuide()->GetPosition().x, 30);
    EXPECT_DOUBLE_EQ(dialog.current, 30);
}

TEST_F(GuideDialogTest, DeleteRemovesTheGuide)
{
    AddGuide(0, 1, 0);
    vcGuideLine* guide = AddGuide(0, 9, 0);
    uiGuidePropertiesPresenter dialog(guide, &view, doc.get());
    // A horizontal guide is placed by its y, so current is 9 and not the x of 0.
    EXPECT_DOUBLE_EQ(dialog.current, 9);
    dialog.Delete();
    // The presenter lets go of its pointer; the local guide must not be used from here on either.
    EXPECT_EQ(dialog.GetGuide(), nullptr);
    ASSERT_EQ(Guides().GetCount(), 1);
    EXPECT_DOUBLE_EQ(Guide(0)->GetPosition().y, 1);
}

}  // namespace
