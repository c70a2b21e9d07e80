#include "drawing/vcDrawTool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/tests/EditFixture.h"
#include "drawing/vcArcTool.h"
#include "drawing/vcDrawCircleTool.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/CircleShapes.h"
#include "geometry/vdSpan.h"

namespace {
// Stands in for the form of both the rectangle and the ellipse tool. The radius field is what the
// tool reads; the last values are what the tool sent back.
struct RectForm : vcRectangleEllipseFormOps {
    double GetCornerRadius() override { return radius; }
    void SetFromBox(const geBox2& box, double r) override
    {
        lastBox = box;
        lastRadius = r;
        ++boxes;
    }
    void SetAnchorPoint(const gePoint2& p) override { anchor = p; }
    void OnApply() override { ++applies; }
    // Accepts contours of four spans, such as a plain square, and refuses null. The radius is
    // written before the check, so it is set even when the answer is false.
    bool IsEditableShape(vcCadObject* object, double* r) override
    {
        *r = radius;
        return object && object->GetContour() && object->GetContour()->GetSpanCount() == 4;
    }
    double radius = 0.0;
    geBox2 lastBox;
    // Starts at -1 so that a radius of 0 sent by a tool can be told from none sent at all.
    double lastRadius = -1.0;
    int boxes = 0;
    gePoint2 anchor;
    int applies = 0;
};

// Refuses each object as an editable circle, so a click takes the path that places the form's
// circle. The applied list keeps the select argument of each call in order.
struct CircleForm : vcCircleFormOps {
    void SetFromBox(const geBox2& box) override { lastBox = box; }
    void SetCentrePoint(const gePoint2& p) override { centre = p; }
    void ApplyValues(bool select) override { applied.push_back(select); }
    bool IsEditableCircle(vcCadObject*) override { return false; }
    geBox2 lastBox;
    gePoint2 centre;
    std::vector<bool> applied;
};

struct ArcForm : vcArcFormOps {
    const vdSpan* GetSelectedArcSpan() override { return nullptr; }
    void DrawPreview(vcCadView*, bool erase) override { log.push_back(erase ? "erase" : "draw"); }
    void SetStartPoint(const gePoint2& p) override { start = p; }
    void SetEndPoint(const gePoint2& p) override { end = p; }
    void SetBulgeFromPoint(const gePoint2& p) override { bulge = p; }
    // Counts only requests that ask for the arc to be selected.
    void CreateArc(bool select) override { created += select ? 1 : 0; }
    std::vector<std::string> log;
    gePoint2 start, end, bulge;
    int created = 0;
};

// The form shown in the drawing toolbox for the test's lifetime.
struct ShownForm {
    explicit ShownForm(vcDrawingForm* form, EditShell& shell) : shell(shell)
    {
        vcSetDrawingForm(form);
        shell.formShown = true;
    }
    // Declare this object after the form it shows: locals are destroyed in reverse order, so the
    // form is unregistered while it still exists.
    ~ShownForm()
    {
        vcSetDrawingForm(nullptr);
        shell.formShown = false;
    }
    EditShell& shell;
};

class DrawTools : public EditFixture {
protected:
    template <typename Tool>
    Tool* Use(const wchar_t* name)
    {
        doc->ActivateTool(name);
        auto* tool = dynamic_cast<Tool*>(doc->GetCurrentTool());
        tool->EnableSnapping(false);
        return tool;
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    // The modifier flags go with all three events, but the release carries no MK_LBUTTON because
    // the button is up by then.
    void Drag(vcCadTool* tool, const gePoint2& from, const gePoint2& to, unsigned flags = 0)
    {
        tool->OnLButtonDown(&view, flags | MK_LBUTTON, Px(from), from);
        tool->OnMouseMove(&view, flags | MK_LBUTTON, Px(to), to);
        tool->OnLButtonUp(&view, flags, Px(to), to);
    }
    // A drag of zero length, so the tool also gets a move at the press point before the release.
    void Click(vcCadTool* tool, const gePoint2& at) { Drag(tool, at, at); }
    // Null unless exactly one object is selected, so a non-null result also shows that nothing
    // else stayed selected.
    vcCadObject* Selected() { return doc->GetSelectionList().GetCount() == 1 ? doc->GetSelectionList().GetHead() : nullptr; }
    static void ExpectBox(const geBox2& box, double x0, double y0, double x1, double y1)
    {
        EXPECT_NEAR(box.minX, x0, 1e-9);
        EXPECT_NEAR(box.minY, y0, 1e-9);
        EXPECT_NEAR(box.maxX, x1, 1e-9);
        EXPECT_NEAR(box.maxY, y1, 1e-9);
    }
};

TEST_F(DrawTools, ARectangleTakesItsCornerRadiusFromTheForm)
{
    auto* tool = Use<vcDrawRectangleTool>(L"vcDrawRectangleTool");
    {
        RectForm form;
        form.radius = 1.0;
        ShownForm shown(&form, shell);
        Drag(tool, {0, 0}, {10, 5});
        ExpectBox(form.lastBox, 0, 0, 10, 5);
        auto* made = Selected();
        ASSERT_TRUE(made);
        ExpectBox(made->GetBounds(), 0, 0, 10, 5);
        // Four sides and four rounded corners.
        ASSERT_EQ(made->GetContour()->GetSpanCount(), 8);
        const vdSpan* first = made->GetContour()->GetFirstSpan();
        // The first span starts at y = 1 and ends at x = 1, the form's radius measured from the
        // box corner at (0, 0).
        EXPECT_NEAR(first->GetStart().y, 1.0, 1e-12);
        EXPECT_NEAR(first->GetEnd().x, 1.0, 1e-12);
        EXPECT_EQ(UndoText(), L"Draw Rectangle");
    }
    // The form went out of scope with the block, so the same active tool now draws square corners
    // and only four spans.
    Drag(tool, {20, 0}, {30, 5});
    auto* plain = Selected();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetContour()->GetSpanCount(), 4);
    EXPECT_EQ(UserObjectCount(), 2);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(DrawTools, ShiftCentresTheBoxAndCtrlSquaresIt)
{
    auto* tool = Use<vcDrawRectangleTool>(L"vcDrawRectangleTool");
    // With Shift the press point is the centre: the cursor at (3, 2) is mirrored to (-3, -2).
    Drag(tool, {0, 0}, {3, 2}, MK_SHIFT);
    ExpectBox(Selected()->GetBounds(), -3, -2, 3, 2);
    // The drag is 3 wide and 1 high; Ctrl makes both sides the larger, 3.
    Drag(tool, {10, 10}, {13, 11}, MK_CONTROL);
    ExpectBox(Selected()->GetBounds(), 10, 10, 13, 13);
}

TEST_F(DrawTools, AClickSelectsAShapeTheFormCanEditOrClearsTheSelection)
{
    auto* tool = Use<vcDrawRectangleTool>(L"vcDrawRectangleTool");
    auto* square = Add(EditSquare(0, 0, 4), false);
    // Starts out selected, to show that the click on the first square replaces the selection.
    auto* other = Add(EditSquare(10, 0, 4), true);
    RectForm form;
    ShownForm shown(&form, shell);
    Click(tool, {2, 0});
    EXPECT_EQ(Selected(), square);
    EXPECT_FALSE(other->IsSelected());
    Click(tool, {30, 30});
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(UserObjectCount(), 2);
}

TEST_F(DrawTools, ACircleDragGoesThroughTheCursorAboutThePressPoint)
{
    auto* tool = Use<vcDrawCircleTool>(L"vcDrawCircleTool");
    CircleForm form;
    ShownForm shown(&form, shell);
    // The cursor is 5 from the press point (3-4-5 triangle), so the bounds reach 5 each way.
    Drag(tool, {0, 0}, {3, 4});
    auto* circle = Selected();
    ASSERT_TRUE(circle);
    ExpectBox(circle->GetBounds(), -5, -5, 5, 5);
    EXPECT_EQ(circle->GetContour()->GetSpanCount(), 4);
    EXPECT_EQ(UndoText(), L"Draw Circle");
    // The form is sent the drag box mirrored about the centre, not the bounds of the circle.
    ExpectBox(form.lastBox, -3, -4, 3, 4);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);  // the preview went with the release

    // A click places the form's circle at the point, with nothing left selected by the tool.
    Click(tool, {20, 20});
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(form.centre, gePoint2(20, 20));
    EXPECT_EQ(form.applied, std::vector<bool>{true});
}

TEST_F(DrawTools, AnEllipseNeedsItsFormAndAClickAppliesIt)
{
    auto* tool = Use<vcDrawEllipseTool>(L"vcDrawEllipseTool");
    // Without a form the drag creates nothing, whereas the rectangle tool draws without one.
    Drag(tool, {0, 0}, {4, 2});
    EXPECT_EQ(UserObjectCount(), 0);
    RectForm form;
    ShownForm shown(&form, shell);
    Drag(tool, {0, 0}, {4, 2});
    auto* ellipse = Selected();
    ASSERT_TRUE(ellipse);
    // The press point is the centre even without Shift, so the ellipse is twice the size of the
    // drag.
    ExpectBox(ellipse->GetBounds(), -4, -2, 4, 2);
    EXPECT_TRUE(ellipse->GetContour()->GetFirstSpan()->IsBezier());
    EXPECT_EQ(form.lastRadius, 0.0);
    Click(tool, {7, 7});
    EXPECT_EQ(form.anchor, gePoint2(7, 7));
    // One call over both gestures: the click applies the form, the earlier drag did not.
    EXPECT_EQ(form.applies, 1);
}

TEST_F(DrawTools, EscapeAndTheRightButtonLeaveForTheSelectToolClosingTheForm)
{
    RectForm form;
    ShownForm shown(&form, shell);
    auto* tool = Use<vcDrawRectangleTool>(L"vcDrawRectangleTool");
    tool->OnKeyDown(&view, VK_ESCAPE, 1, 0, {}, {});
    EXPECT_TRUE(doc->IsSelectToolActive());
    EXPECT_EQ(shell.formCloses, 1);
    auto* circle = Use<vcDrawCircleTool>(L"vcDrawCircleTool");
    // The press has no release, so the right button arrives in mid-drag and the mouse capture must
    // still be given up.
    circle->OnLButtonDown(&view, MK_LBUTTON, Px({0, 0}), {0, 0});
    circle->OnRButtonUp(&view, 0, Px({0, 0}), {0, 0});
    EXPECT_TRUE(doc->IsSelectToolActive());
    EXPECT_FALSE(view.captured);
}

TEST_F(DrawTools, TheArcToolStepsThroughStartEndAndBulge)
{
    auto* tool = Use<vcArcTool>(L"vcArcTool");
    Click(tool, {0, 0});  // no form: nothing
    EXPECT_EQ(tool->GetStep(), 0);
    ArcForm form;
    ShownForm shown(&form, shell);
    Click(tool, {0, 0});
    EXPECT_EQ(form.start, gePoint2(0, 0));
    EXPECT_EQ(tool->GetStep(), 1);
    // After the first click, a move with no button down already sends the end point to the form;
    // the next click settles it at (10, 0).
    tool->OnMouseMove(&view, 0, Px({5, 0}), {5, 0});
    EXPECT_EQ(form.end, gePoint2(5, 0));
    Click(tool, {10, 0});
    EXPECT_EQ(form.end, gePoint2(10, 0));
    // The third click sets the bulge, requests the arc and returns the tool to step 0, ready for
    // another.
    Click(tool, {5, 3});
    EXPECT_EQ(form.bulge, gePoint2(5, 3));
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(tool->GetStep(), 0);
}

TEST(CircleShapes, ACircleNeedsADiameterAndACentre)
{
    EXPECT_EQ(CreateCircleObject(0.0, {0, 0}), nullptr);
    // A default-constructed point counts as unset, not as the origin.
    EXPECT_EQ(CreateCircleObject(1.0, gePoint2()), nullptr);
    std::unique_ptr<vcCadContour> circle(CreateCircleObject(10.0, {1, 2}));
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->GetSpanCount(), 4);
    // A diameter of 10 gives radius 5, so the contour starts at the centre's y plus 5: 2 + 5 = 7.
    EXPECT_EQ(circle->GetStartPoint(), gePoint2(1, 7));
}
}  // namespace
