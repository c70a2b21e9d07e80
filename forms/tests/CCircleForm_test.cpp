/*
 * Drives the circle form without a window: the tests write its public values directly, call Apply
 * and look at the layer, the undo count, the profile or the recorded beeps. With nothing selected,
 * Apply adds a circle. With a nearly round shape selected, the form takes over its size and Apply
 * replaces the shape. The choice of radius or diameter passes from one form to the next.
 */
#include "forms/CCircleForm.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "drawing/CircleShapes.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiFormBeep.h"
#include "util/utProfile.h"

namespace {

class CircleForm : public FormDocTest {
protected:
    CircleForm()
    {
        // The lambda holds this fixture, so the destructor puts the former beep function back
        // before the list of beeps is gone.
        m_oldBeep = uiSetFormBeep([this](int f, int ms) { beeps.emplace_back(f, ms); });
    }
    ~CircleForm() override { uiSetFormBeep(m_oldBeep); }
    std::vector<std::pair<int, int>> beeps;

private:
    uiBeepFunction m_oldBeep;
};

// Stands for the controls: a field can be left empty.
struct EmptyFieldView : uiFormView {
    CCircleForm* form = nullptr;
    void ReadControls() override { form->fieldEmpty = true; }
};

}  // namespace

TEST_F(CircleForm, ApplyCreatesACircleOfTheTypedSizeAsOneUndoStep)
{
    CCircleForm form(*doc);
    form.SetUseDiameter(true);
    form.centre = {20, 30};
    form.radius = 5;  // a typed diameter of 10
    const int undos = Undos();
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    vcCadObject* circle = Layer().GetObjects().GetHead();
    EXPECT_TRUE(IsCircleContour(*circle->GetContour()));
    // Centre (20, 30) and radius 5 give a left edge at 20 - 5 = 15 and a top edge at 30 + 5 = 35.
    const geBox2 box = circle->GetBounds();
    EXPECT_NEAR(box.minX, 15, 1e-9);
    EXPECT_NEAR(box.maxY, 35, 1e-9);
    // The radius is stored, whichever way the size was typed.
    EXPECT_NEAR(utGetProfileDouble(L"uiCircleForm", L"Radius", 0), 5, 1e-12);
    EXPECT_EQ(utGetProfileInt(L"uiCircleForm", L"UseDiameter", 0), 1);
    // The next form starts with the choice of this one.
    EXPECT_TRUE(CCircleForm(*doc).useDiameter);
    form.SetUseDiameter(false);
}

TEST_F(CircleForm, NoSizeOrAnEmptyFieldBeepsAndCreatesNothing)
{
    CCircleForm form(*doc);
    form.radius = 0;
    EXPECT_FALSE(form.Apply());
    EmptyFieldView view;
    view.form = &form;
    form.SetView(&view);
    form.radius = 5;
    EXPECT_FALSE(form.Apply());
    // The view is declared after the form and is destroyed first, so it is detached while both
    // exist.
    form.SetView(nullptr);
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{2000, 250}, {2000, 250}}));
    EXPECT_EQ(Layer().GetObjectCount(), 0);
}

TEST_F(CircleForm, ANearlyRoundEllipseIsEditedIntoATrueCircle)
{
    // A difference of 0.0005 between width and height still counts as round, one of 0.002 does
    // not.
    for (auto [height, editable] : {std::pair{10.0005, true}, {10.002, false}}) {
        vcCadObject* ellipse = Add(CreateEllipseObject(10, height, {0, 0}), false);
        CCircleForm form(*doc);
        EXPECT_EQ(form.IsEditableCircle(ellipse), editable) << height;
        if (!editable)
            continue;
        // Copied before Apply, because the ellipse is replaced and its pointer is not used
        // afterwards.
        const UUID guid = ellipse->GetGuid();
        doc->GetSelectionList().Add(ellipse, true, false);
        EXPECT_NEAR(form.radius, 5, 0.001);
        EXPECT_EQ(form.GetApplyCaptionId(), CCircleForm::IdsApplyChange);
        form.radius = 6;
        const int undos = Undos();
        ASSERT_TRUE(form.Apply());
        EXPECT_EQ(Undos(), undos + 1);
        vcCadObject* circle = doc->GetSelectionList().GetHead();
        ASSERT_TRUE(circle);
        EXPECT_TRUE(IsCircleContour(*circle->GetContour()));
        EXPECT_NEAR(circle->GetBounds().GetWidth(), 12, 1e-9);
        EXPECT_TRUE(utIsEqualUuid(circle->GetGuid(), guid)) << "the circle keeps the identity of what it replaces";
        doc->DeselectAll();
    }
}

TEST_F(CircleForm, TheSelectedCircleGivesItsRadiusBackAndUnchangedValuesChangeNothing)
{
    vcCadObject* circle = Add(CreateCircleObject(10, {0, 0}), false);
    // A box from -5 to 5 shrinks to 5 x cos 45° = 3.5355 on each side of the centre.
    const geBox2 turned = CCircleForm::TurnedBox(circle->GetBounds());
    EXPECT_NEAR(turned.minX, -3.5355, 1e-4);
    EXPECT_NEAR(turned.maxY, 3.5355, 1e-4);
    CCircleForm form(*doc);
    doc->GetSelectionList().Add(circle, true, false);
    EXPECT_NEAR(form.radius, 5, 1e-9);
    EXPECT_NEAR(form.centre.x, 0, 1e-9);
    const int undos = Undos();
    // Apply returns false and adds no undo step, yet it still clears the selection.
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(Layer().GetObjectCount(), 1);
}
