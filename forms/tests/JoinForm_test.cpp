/*
 * Runs the join form's presenter on vectors drawn in a real document, without a window. Helpers
 * add open lines, nearly closed squares and closed shapes to the active layer and select them. A
 * test then sets the tolerance, calls Recount for the counts before and after a join, and calls
 * Apply to carry it out. Results are read back from the layer, the undo count and the tolerance
 * stored in the profile.
 */
#include "forms/JoinForm.h"

#include <gtest/gtest.h>

#include "drawing/vcCadObjectGroup.h"
#include "forms/tests/FormFixtures.h"
#include "util/utProfile.h"

namespace {

class JoinFormTest : public FormDocTest {
protected:
    vcCadContour* Line(double x0, double y0, double x1, double y1, bool select = true)
    {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x0, y0);
        c->LineTo(x1, y1);
        return Add(new vcCadContour(c), select);
    }
    // An open square whose end stops short of its start by gap.
    vcCadContour* OpenSquare(double x, double gap)
    {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x, 0.0);
        c->LineTo(x + 10, 0.0);
        c->LineTo(x + 10, 10.0);
        c->LineTo(x, 10.0);
        c->LineTo(x, gap);
        return Add(new vcCadContour(c), true);
    }
    // Three sides that end exactly on the start point, so the contour is closed without any
    // joining.
    vcCadContour* ClosedSquare(double x)
    {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x, 0.0);
        c->LineTo(x + 5, 0.0);
        c->LineTo(x + 5, 5.0);
        c->LineTo(x, 0.0);
        return Add(new vcCadContour(c), true);
    }
    int OpenObjects()
    {
        int open = 0;
        // Looks at contours lying directly on the layer; a group fails the cast and is passed
        // over, with whatever is in it.
        for (vcCadObject* o : Layer().GetObjects())
            if (auto* c = dynamic_cast<vcCadContour*>(o))
                open += !c->GetContour()->IsClosed();
        return open;
    }
};

}  // namespace

TEST_F(JoinFormTest, CountsBeforeAndAfterAndJoinsInOneUndoStep)
{
    Line(0, 0, 10, 0);
    // The gap of 0.005 is half the tolerance of 0.01, so the two lines become one vector that is
    // still open at its far ends.
    Line(10.005, 0, 20, 0);
    JoinForm form(*doc);
    form.tolerance = 0.01;
    form.Recount();
    EXPECT_EQ(form.openNow, 2);
    EXPECT_EQ(form.closedNow, 0);
    EXPECT_EQ(form.openAfter, 1);
    EXPECT_EQ(form.closedAfter, 0);
    EXPECT_TRUE(form.applyEnabled);

    const int undos = Undos();
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_EQ(OpenObjects(), 1);
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetBounds().GetWidth(), 20.0, 1e-9);

    doc->EditUndo();
    EXPECT_EQ(Layer().GetObjectCount(), 2);
    EXPECT_EQ(OpenObjects(), 2);
    // The tolerance is kept in millimetres.
    EXPECT_NEAR(utGetProfileDouble(L"JoinVectors", L"ToleranceInMM", 0.0), 0.01, 1e-12);
}

TEST_F(JoinFormTest, AnOpenVectorThatMeetsItselfCloses)
{
    // The end lies 0.005 from the start, within the tolerance, so one open and one closed vector
    // become two closed ones.
    OpenSquare(0, 0.005);
    ClosedSquare(20);
    JoinForm form(*doc);
    form.tolerance = 0.01;
    form.Recount();
    EXPECT_EQ(form.openNow, 1);
    EXPECT_EQ(form.closedNow, 1);
    EXPECT_EQ(form.openAfter, 0);
    EXPECT_EQ(form.closedAfter, 2);
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(OpenObjects(), 0);
    EXPECT_EQ(Layer().GetObjectCount(), 2);
}

TEST_F(JoinFormTest, NothingToJoinOrNoToleranceKeepsApplyOff)
{
    ClosedSquare(0);
    ClosedSquare(10);
    JoinForm form(*doc);
    form.tolerance = 0.01;
    form.Recount();
    EXPECT_EQ(form.closedNow, 2);
    EXPECT_EQ(form.closedAfter, 2);
    EXPECT_EQ(form.openAfter, 0);
    EXPECT_FALSE(form.applyEnabled);

    Line(0, 20, 10, 20);
    form.tolerance = 0.0;
    form.Recount();
    // Without a tolerance there is nothing to count, and -1 stands for that, so it cannot be taken
    // for a count of 0.
    EXPECT_EQ(form.openNow, -1);
    EXPECT_EQ(form.closedAfter, -1);
    EXPECT_FALSE(form.applyEnabled);
    const int undos = Undos();
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);
}

TEST_F(JoinFormTest, AGroupSelectedWhileTheFormIsOpenLeavesTheSelection)
{
    // The form is made before the group, so the group reaches it as a change of selection.
    JoinForm form(*doc);
    auto* group = new vcCadObjectGroup;
    auto* c = new vdContour(-1, 0.001);
    c->MoveTo(0.0, 0.0);
    c->LineTo(1.0, 0.0);
    group->AddObject(new vcCadContour(c));
    Add(group, true);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
}

TEST_F(JoinFormTest, AnInchJobShowsAndStoresTheToleranceInItsUnits)
{
    // Written before the form is made, because the form takes up the stored tolerance as it is
    // constructed. 0.01 mm / 25.4 is about 0.00039 inch, shown as 0.0004.
    utWriteProfileDouble(L"JoinVectors", L"ToleranceInMM", 0.01);
    GetJobMaterialBlock().SetMetric(false);
    {
        JoinForm form(*doc);
        EXPECT_NEAR(form.tolerance, 0.0004, 0.00001);
        form.tolerance = 0.001;
        form.SaveSettings();
    }
    // 0.001 inch x 25.4 = 0.0254 mm.
    EXPECT_NEAR(utGetProfileDouble(L"JoinVectors", L"ToleranceInMM", 0.0), 0.0254, 1e-9);
    GetJobMaterialBlock().SetMetric(true);
}
