/*
 * Tests the form that creates and edits rectangles and ellipses in a document. The constructor
 * makes the form the current drawing form, Start reads a single editable selection into its
 * fields, and Apply reads the view's controls, then either adds a shape, replaces the selected one
 * or, when nothing changed, only clears the selection. The selection, the undo stack, the profile
 * settings and the global job units are shared state, so several tests compare counts before and
 * after a call.
 */
#include "forms/RectangleEllipseForm.h"

#include <gtest/gtest.h>

#include <memory>

#include "drawing/vcCadPolyline.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/tests/FormFixtures.h"
#include "geometry/geMatrix3.h"
#include "util/utProfile.h"

namespace RectangleEllipseForm_test {

namespace {

using RectangleForm = FormDocTest;

geBox2 Box(double x0, double y0, double x1, double y1)
{
    return geBox2({x0, y0}, {x1, y1});
}

void ExpectBox(const geBox2& actual, const geBox2& expected)
{
    EXPECT_NEAR(actual.minX, expected.minX, 1e-9);
    EXPECT_NEAR(actual.minY, expected.minY, 1e-9);
    EXPECT_NEAR(actual.maxX, expected.maxX, 1e-9);
    EXPECT_NEAR(actual.maxY, expected.maxY, 1e-9);
}

// A view that stands for the controls: typed values are put into the presenter on reading.
struct TypingView : uiFormView {
    // Must point to the form before Apply runs whenever typedWidth is above zero, because
    // ReadControls writes through it.
    RectangleEllipseForm* form = nullptr;
    double typedWidth = 0;
    int reads = 0, shows = 0, updates = 0;
    void ReadControls() override
    {
        ++reads;
        if (typedWidth > 0)
            form->width = typedWidth;
    }
    void ShowValues() override { ++shows; }
    void UpdateControls() override { ++updates; }
};

}  // namespace

TEST_F(RectangleForm, ApplyAddsTheShapeAtItsAnchorAsOneUndoStep)
{
    struct Case { int anchorIndex; geBox2 box; };
    // The expected boxes show what each index means. With the anchor at (100, 50) and a size of 10
    // x 5, index 2 puts the shape at x 90 to 100 and y 50 to 55, so the anchor is its lower right
    // corner; 3 is the lower left, 0 the upper left and 4 the centre.
    const Case cases[] = {{2, Box(90, 50, 100, 55)}, {3, Box(100, 50, 110, 55)}, {0, Box(100, 45, 110, 50)},
                          {4, Box(95, 47.5, 105, 52.5)}};
    for (bool rectangle : {true, false}) {
        for (const Case& c : cases) {
            RectangleEllipseForm form(*doc, rectangle);
            form.anchorIndex = c.anchorIndex;
            form.anchor = {100, 50};
            form.width = 10;
            form.height = 5;
            const int before = Layer().GetObjectCount();
            const int undos = Undos();
            ASSERT_TRUE(form.Apply());
            ASSERT_EQ(Layer().GetObjectCount(), before + 1);
            EXPECT_EQ(Undos(), undos + 1);
            vcCadObject* shape = Layer().GetObjects().GetTail();
            ExpectBox(shape->GetBounds(), c.box);
            EXPECT_TRUE(form.IsEditableShape(shape, nullptr));
            EXPECT_EQ(dynamic_cast<vcCadPolyline*>(shape) != nullptr, rectangle);
        }
    }
    EXPECT_TRUE(doc->IsModified());
    doc->EditUndo();
    // Four anchors for each of two shape kinds made 8 objects, and a single undo takes off just
    // the last one.
    EXPECT_EQ(Layer().GetObjectCount(), 7);
}

TEST_F(RectangleForm, ValuesAreKeptInTheShapesSectionAndReadBack)
{
    {
        RectangleEllipseForm form(*doc, true);
        form.anchorIndex = 1;
        form.anchor = {1.25, -3.5};
        form.width = 12.5;
        form.height = 7;
        form.cornerType = RectangleEllipseForm::CornerRounded;
        form.cornerRadius = 2;
        ASSERT_TRUE(form.Apply());
    }
    // Lengths are stored as text with ten decimals, so 12.5 reads back exactly.
    EXPECT_EQ(utGetProfileString(L"CreateRectangle", L"Width", L""), L"12.5000000000");
    RectangleEllipseForm again(*doc, true);
    EXPECT_EQ(again.anchorIndex, 1);
    EXPECT_EQ(again.anchor, gePoint2(1.25, -3.5));
    EXPECT_EQ(again.width, 12.5);
    EXPECT_EQ(again.height, 7);
    EXPECT_EQ(again.cornerRadius, 2);
    // The corner type is not kept: every new form starts with square corners.
    EXPECT_EQ(again.cornerType, RectangleEllipseForm::CornerSquare);
    // The ellipse has a section of its own.
    RectangleEllipseForm ellipse(*doc, false);
    EXPECT_EQ(ellipse.GetSection(), L"CreateEllipse");
    EXPECT_EQ(ellipse.GetCornerRadius(), 0);
}

TEST_F(RectangleForm, ApplyIsRefusedWithoutASize)
{
    RectangleEllipseForm form(*doc, true);
    TypingView view;
    view.form = &form;
    form.SetView(&view);
    form.height = 0;
    EXPECT_FALSE(form.IsApplyEnabled());
    const int before = Layer().GetObjectCount();
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Layer().GetObjectCount(), before);
    EXPECT_GE(view.updates, 1);
    // The view was declared after the form and is destroyed first, so it is detached here to keep
    // the form from holding a dangling pointer.
    form.SetView(nullptr);
}

TEST(RectangleFormChangeTests, ToleranceOfTheJobUnits)
{
    struct Case { bool metric; double object, typed; bool changed; };
    // The tolerance follows the job units: 0.001 for millimetres and 0.0001 for inches. A
    // difference of 0.0009 mm is therefore unchanged and 0.0011 mm is a change.
    const Case sizes[] = {{true, 10, 10.0009, false}, {true, 10, 10.0011, true},
                          {false, 10, 10.00009, false}, {false, 10, 10.00011, true}};
    for (const Case& c : sizes) {
        GetJobMaterialBlock().SetMetric(c.metric);
        EXPECT_EQ(uiDrawingPanelPresenter::IsSizeChanged(c.object, c.typed, uiDrawingPanelPresenter::GetChangeTolerance()),
                  c.changed)
            << c.typed;
    }
    // The units live in the global job block, and without this line inches would stay set for
    // later tests in the same process.
    GetJobMaterialBlock().SetMetric(true);
    const geBox2 box = Box(0, 0, 10, 10);
    struct Point { double object, typed; bool moved; };
    // The plain difference does not decide: 5.0004 to 5.0021 is 0.0017 and counts as moved, while
    // 5.0004 to 4.9981 is 0.0023 and does not. The results fit a comparison with 5.000, the
    // coordinate rounded to the tolerance, and a limit of twice the tolerance.
    for (const Point p : {Point{5.0004, 5.0019, false}, Point{5.0004, 5.0021, true}, Point{5.0004, 4.9981, false},
                          Point{5.0004, 4.9979, true}}) {
        EXPECT_EQ(uiDrawingPanelPresenter::IsPointMoved(box, {5, p.object}, {5, p.typed}, 0.001), p.moved) << p.typed;
        EXPECT_EQ(uiDrawingPanelPresenter::IsPointMoved(box, {p.object, 5}, {p.typed, 5}, 0.001), p.moved) << p.typed;
    }
    // A default-constructed box or a tolerance of 0 makes even identical points count as moved.
    EXPECT_TRUE(uiDrawingPanelPresenter::IsPointMoved(geBox2(), {5, 5}, {5, 5}, 0.001));
    EXPECT_TRUE(uiDrawingPanelPresenter::IsPointMoved(box, {5, 5}, {5, 5}, 0));
}

TEST_F(RectangleForm, ChangingOnlyTheCornerTypeReplacesTheShapeInOneUndoStep)
{
    auto* old = Add(CreateRectangleObject(20, 10, {3, 4}, 0), true);
    const UUID guid = old->GetGuid();
    RectangleEllipseForm form(*doc, true);
    form.anchorIndex = 4;
    form.Start();
    // The selected rectangle was read into the form.
    EXPECT_EQ(form.width, 20);
    EXPECT_EQ(form.height, 10);
    EXPECT_EQ(form.anchor, gePoint2(13, 9));
    EXPECT_EQ(form.GetApplyCaptionId(), RectangleEllipseForm::IdsApplyChange);

    form.cornerType = RectangleEllipseForm::CornerRounded;
    form.cornerRadius = 2;
    const int undos = Undos();
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    vcCadObject* fresh = Layer().GetObjects().GetHead();
    EXPECT_NE(fresh, old);
    // The replacement is a new object under the old GUID, so the shape keeps its identity while a
    // pointer taken before Apply no longer names the object in the layer.
    EXPECT_EQ(fresh->GetGuid(), guid);
    EXPECT_EQ(fresh->GetContour()->GetSpanCount(), 8);
    ExpectBox(fresh->GetBounds(), Box(3, 4, 23, 14));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead(), fresh);
    // Read back from the new shape: rounded corners of radius 2.
    EXPECT_EQ(form.cornerType, RectangleEllipseForm::CornerRounded);
    EXPECT_NEAR(form.cornerRadius, 2, 1e-9);

    doc->EditUndo();
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    vcCadObject* back = Layer().GetObjects().GetHead();
    EXPECT_EQ(back->GetGuid(), guid);
    EXPECT_EQ(back->GetContour()->GetSpanCount(), 4);
    doc->EditRedo();
    EXPECT_EQ(Layer().GetObjects().GetHead()->GetContour()->GetSpanCount(), 8);
}

TEST_F(RectangleForm, TypedSizeAndAnchorReplaceTheSelectedEllipse)
{
    auto* old = Add(CreateEllipseObject(20, 10, {0, 0}), true);
    RectangleEllipseForm form(*doc, false);
    form.anchorIndex = 3;
    form.Start();
    EXPECT_EQ(form.anchor, gePoint2(0, 0));
    TypingView view;
    view.form = &form;
    // Only the view holds the new width. It reaches the shape because Apply reads the controls
    // first, and index 3 keeps the lower left corner at (0, 0), so the right side moves from 20 to
    // 30.
    view.typedWidth = 30;
    form.SetView(&view);
    ASSERT_TRUE(form.Apply());
    form.SetView(nullptr);
    vcCadObject* fresh = Layer().GetObjects().GetHead();
    EXPECT_NE(fresh, old);
    ExpectBox(fresh->GetBounds(), Box(0, 0, 30, 10));
    EXPECT_TRUE(IsEllipseContour(*fresh->GetContour()));
}

TEST_F(RectangleForm, ApplyWithTheShapesOwnValuesOnlyEmptiesTheSelection)
{
    Add(CreateRectangleObject(10, 10, {0, 0}, 0), true);
    RectangleEllipseForm form(*doc, true);
    form.Start();
    // Within the tolerance of the shape's own values.
    form.width = 10.0009;
    // A shift of 0.0015 is still no move, since points get a wider margin than sizes; the same
    // difference in the width would count as a change.
    form.anchor.x += 0.0015;
    const int undos = Undos();
    // False here means that there was nothing to change, not that the values were refused.
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);
    EXPECT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
}

TEST_F(RectangleForm, OpeningTakesOverTheSelection)
{
    // Something the form cannot edit is deselected.
    auto* turned = Add(CreateRectangleObject(10, 10, {0, 0}, 0), true);
    turned->Transform(geMatrix3::Rotation({5, 5}, 20));
    {
        RectangleEllipseForm form(*doc, true);
        EXPECT_FALSE(form.IsEditableShape(turned, nullptr));
        form.Start();
        EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
        EXPECT_EQ(form.GetApplyCaptionId(), RectangleEllipseForm::IdsApplyCreate);
        EXPECT_GE(shell.focus, 1);
    }
    // A rectangle is not an ellipse, and two shapes are not one.
    auto* a = Add(CreateRectangleObject(10, 10, {0, 0}, 0), true);
    auto* b = Add(CreateRectangleObject(4, 4, {20, 0}, 0), true);
    RectangleEllipseForm ellipse(*doc, false);
    EXPECT_FALSE(ellipse.IsEditableShape(a, nullptr));
    RectangleEllipseForm rectangle(*doc, true);
    EXPECT_EQ(rectangle.GetEditableSelection(nullptr), nullptr);
    doc->GetSelectionList().Remove(a, false);
    EXPECT_EQ(rectangle.GetEditableSelection(nullptr), b);
    // The form followed the selection down to one editable shape.
    EXPECT_EQ(rectangle.width, 4);
}

TEST_F(RectangleForm, AnchorClickShowsTheSelectedShapesNewAnchor)
{
    Add(CreateRectangleObject(10, 6, {2, 3}, 0), true);
    RectangleEllipseForm form(*doc, true);
    form.anchorIndex = 4;
    form.Start();
    EXPECT_EQ(form.anchor, gePoint2(7, 6));
    form.anchorIndex = 1;
    form.OnAnchorClicked();
    // Index 1 is the upper right corner, so (2, 3) plus the size 10 x 6 gives (12, 9).
    EXPECT_EQ(form.anchor, gePoint2(12, 9));
}

TEST_F(RectangleForm, ToolsAndCloseHandOverToTheSelectTool)
{
    {
        RectangleEllipseForm form(*doc, true);
        // The form registers itself on construction. The select tool runs in mode 1 while the form
        // is open and goes back to mode 0 in OnClose, and by the time the form is destroyed the
        // registration is gone.
        EXPECT_EQ(vcGetDrawingForm(), static_cast<vcDrawingForm*>(&form));
        int mode = -1;
        ASSERT_TRUE(doc->IsSelectToolActive(&mode));
        EXPECT_EQ(mode, 1);
        form.OnClose();
        ASSERT_EQ(shell.closes.size(), 1u);
        EXPECT_TRUE(shell.closes[0]);
        ASSERT_TRUE(doc->IsSelectToolActive(&mode));
        EXPECT_EQ(mode, 0);
    }
    EXPECT_EQ(vcGetDrawingForm(), nullptr);
}

TEST_F(RectangleForm, CornerStateForTheWindow)
{
    RectangleEllipseForm form(*doc, true);
    form.anchorIndex = 4;
    // cornerRadius holds a positive magnitude and cornerType gives it its meaning: GetCornerRadius
    // returns 0 for square, 3 for rounded and -3 for inverted corners.
    struct Case { int type; double signedRadius; bool radiusEnabled; int shownPicture; };
    const Case cases[] = {{RectangleEllipseForm::CornerSquare, 0, false, RectangleEllipseForm::PictureSquare},
                          {RectangleEllipseForm::CornerRounded, 3, true, RectangleEllipseForm::PictureRounded},
                          {RectangleEllipseForm::CornerInverted, -3, true, RectangleEllipseForm::PictureInverted}};
    for (const Case& c : cases) {
        form.cornerType = c.type;
        form.cornerRadius = 3;
        EXPECT_EQ(form.GetCornerRadius(), c.signedRadius);
        EXPECT_EQ(form.IsCornerRadiusEnabled(), c.radiusEnabled);
        for (int picture : {RectangleEllipseForm::PictureSquare, RectangleEllipseForm::PictureRounded,
                            RectangleEllipseForm::PictureInverted})
            EXPECT_EQ(form.GetCornerPictureIndex(picture), picture == c.shownPicture ? 1 : 0);
    }
    // A dragged box with square corners keeps the typed magnitude.
    form.SetFromBox(Box(0, 0, 8, 4), 0);
    EXPECT_EQ(form.cornerType, RectangleEllipseForm::CornerSquare);
    EXPECT_EQ(form.cornerRadius, 3);
    // The sign picks the type and the field takes the magnitude, so -1.5 becomes inverted corners
    // of radius 1.5.
    form.SetFromBox(Box(0, 0, 8, 4), -1.5);
    EXPECT_EQ(form.cornerType, RectangleEllipseForm::CornerInverted);
    EXPECT_EQ(form.cornerRadius, 1.5);
    // The anchor comes from the last box and not from the default point passed in: index 4 of an 8
    // x 4 box at the origin gives (4, 2).
    form.SetAnchorPoint(gePoint2());
    EXPECT_EQ(form.anchor, gePoint2(4, 2));
}

}  // namespace RectangleEllipseForm_test
