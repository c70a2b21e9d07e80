/*
 * Feeds typed points to the polyline form and checks which it accepts, what it shows and what
 * stays in the document. StartAt10 gives each test a running tool and a first absolute point.
 * EnterMode then decides which fields AddTypedPoint reads, and angle and relative entries are
 * measured from the last point.
 */
#include "forms/uiPolylineForm.h"

#include <gtest/gtest.h>

#include "drawing/vcCadPolyline.h"
#include "forms/tests/FormFixtures.h"

namespace {

class PolylineForm : public FormDocTest {
protected:
    // A form with the tool active and a first point typed at (10, 10).
    void StartAt10(uiPolylineForm& form)
    {
        form.Start();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(form.IsToolActive());
        EXPECT_FALSE(form.CanUseRelativePairs()) << "the first point is typed absolutely";
        form.EnterMode(uiPolylineForm::ModeAbsolute);
        form.absolute = {10, 10};
        ASSERT_TRUE(form.AddTypedPoint());
        ASSERT_EQ(form.GetLastPoint(), gePoint2(10, 10));
    }
};

}  // namespace

TEST_F(PolylineForm, TypedPointsByAngleAndByOffsetExtendThePolyline)
{
    uiPolylineForm form(*doc);
    StartAt10(form);
    EXPECT_TRUE(form.CanUseRelativePairs());
    form.EnterMode(uiPolylineForm::ModeAngle);
    form.angle = 270;  // straight down
    form.length = 5;
    ASSERT_TRUE(form.AddTypedPoint());
    // From (10, 10), 5 units at 270 degrees end at (10, 5). The tolerance absorbs the rounding of
    // sine and cosine.
    EXPECT_NEAR(form.GetLastPoint().x, 10, 1e-9);
    EXPECT_NEAR(form.GetLastPoint().y, 5, 1e-9);
    form.EnterMode(uiPolylineForm::ModeRelative);
    form.relative = {-4, 0};
    ASSERT_TRUE(form.AddTypedPoint());
    EXPECT_NEAR(form.GetLastPoint().x, 6, 1e-9);
    EXPECT_TRUE(form.CanFinish());
    form.RemoveLast();
    // Taking away (6, 5) makes (10, 5) the last point again.
    EXPECT_NEAR(form.GetLastPoint().x, 10, 1e-9);
}

TEST_F(PolylineForm, PointsThatMakeNoSpanAreRefused)
{
    uiPolylineForm form(*doc);
    StartAt10(form);
    struct Case {
        int mode;
        double a, b;
    };
    // In order: an angle out of range, no length, a point only 0.0005 from the last one, no
    // offset, and no mode chosen.
    const Case refused[] = {{uiPolylineForm::ModeAngle, 400, 5},
                            {uiPolylineForm::ModeAngle, 90, 0},
                            {uiPolylineForm::ModeAbsolute, 10.0005, 10},
                            {uiPolylineForm::ModeRelative, 0, 0},
                            {uiPolylineForm::ModeNone, 0, 0}};
    for (const Case& c : refused) {
        form.EnterMode(c.mode);
        // All the fields are filled, so only the mode decides which count. For the first case
        // (400, 5) would be a usable absolute point, yet the angle 400 is refused.
        form.absolute = {c.a, c.b};
        form.angle = c.a;
        form.length = c.b;
        form.relative = {c.a, c.b};
        EXPECT_FALSE(form.CanAdd()) << c.mode << " " << c.a;
        EXPECT_FALSE(form.AddTypedPoint());
    }
    EXPECT_EQ(form.GetLastPoint(), gePoint2(10, 10));
}

TEST_F(PolylineForm, ReadoutsGiveTheCursorFromTheLastPoint)
{
    uiPolylineForm form(*doc);
    StartAt10(form);
    // This moves the cursor end only. The read-outs stay measured from the typed (10, 10), or the
    // next call would not give -90.
    form.SetLastPoint({0, 10}, nullptr);
    uiPolylineForm::Readouts r = form.GetReadouts();
    EXPECT_EQ(r.angle, L"180.0");
    EXPECT_EQ(r.length, L"10.0");
    form.SetLastPoint({10, 0}, nullptr);
    EXPECT_EQ(form.GetReadouts().angle, L"-90.0");
    // With the cursor on the last point there is no direction, and the angle reads zero too.
    form.SetLastPoint({10, 10}, nullptr);
    r = form.GetReadouts();
    for (const std::wstring* text : {&r.angle, &r.length, &r.dx, &r.dy})
        EXPECT_EQ(*text, L"0.0");
}

TEST_F(PolylineForm, ClosingKeepsWhatWasDrawn)
{
    {
        uiPolylineForm form(*doc);
        StartAt10(form);
        form.EnterMode(uiPolylineForm::ModeRelative);
        form.relative = {5, 0};
        ASSERT_TRUE(form.AddTypedPoint());
    }
    EXPECT_FALSE(doc->IsToolActive(L"vcDrawPolylineTool"));
    // The two typed points, (10, 10) and (15, 10), make one object 5 wide.
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetBounds().GetWidth(), 5, 1e-9);
}
