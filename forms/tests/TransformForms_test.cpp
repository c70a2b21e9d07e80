// The move, size, rotate and mirror forms run against a real document, selection and undo list,
// and the select tool's mirror keys.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "document/bcdCommandTable.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectTool.h"
#include "forms/MirrorForm.h"
#include "drawing/MirrorSelection.h"
#include "forms/MoveForm.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/RotateForm.h"
#include "forms/SizeForm.h"
#include "forms/tests/FormFixtures.h"
#include "platform/vcKeyState.h"
#include "util/utMessagePresenter.h"

namespace TransformForms_test {

namespace {

constexpr double kTol = 1e-9;

void ExpectBox(const geBox2& box, double x0, double y0, double x1, double y1, double tol = kTol)
{
    EXPECT_NEAR(box.minX, x0, tol);
    EXPECT_NEAR(box.minY, y0, tol);
    EXPECT_NEAR(box.maxX, x1, tol);
    EXPECT_NEAR(box.maxY, y1, tol);
}

class TransformForms : public FormDocTest {
protected:
    // A selected rectangle from (x0, y0), w by h.
    vcCadObject* Box(double x0, double y0, double w, double h, bool select = true)
    {
        return Add(CreateRectangleObject(w, h, {x0, y0}, 0), select);
    }
    // A selected open polyline through the points.
    vcCadObject* Polyline(std::vector<gePoint2> points, bool select = true)
    {
        auto* contour = new vdContour;
        contour->MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            contour->LineTo(points[i].x, points[i].y);
        return Add(new vcCadContour(contour), select);
    }
    static gePoint2 Start(vcCadObject* object)
    {
        const gePoint3 p = object->GetContour()->GetStartPoint();
        return {p.x, p.y};
    }
    geBox2 Selection() { return doc->GetSelectionList().GetBounds(); }
};

// Records what the size form writes into its fields.
struct LinkedSizes : SizeFormView {
    std::vector<std::pair<bool, double>> shown;
    void ShowLinkedSize(bool width, double value) override { shown.emplace_back(width, value); }
};

}  // namespace

TEST(TransformAnchors, FivePointsOfTheBoxAndTheOriginForAnyOtherIndex)
{
    const geBox2 box({0, 0}, {10, 5});
    const struct {
        int anchor;
        gePoint2 point;
    } cases[] = {{0, {0, 5}}, {1, {10, 5}}, {2, {0, 0}}, {3, {10, 0}}, {4, {5, 2.5}}, {5, {0, 0}}, {-1, {0, 0}}};
    for (const auto& c : cases) {
        const gePoint2 p = uiSelectionAnchorPoint(box, c.anchor);
        EXPECT_EQ(p.x, c.point.x) << c.anchor;
        EXPECT_EQ(p.y, c.point.y) << c.anchor;
    }
}

TEST_F(TransformForms, MoveTakesTheAnchorToTheTypedPointOrMovesByTheOffsets)
{
    Box(0, 0, 10, 5);
    MoveForm form(*doc);
    form.Start();
    ASSERT_FALSE(form.fieldsEmpty);
    EXPECT_EQ(form.x, 5);
    EXPECT_EQ(form.y, 2.5);
    const int undos = Undos();
    // The box's own centre typed: nothing happens and nothing is recorded.
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);

    form.SetAnchor(2);
    EXPECT_EQ(form.x, 0);
    form.x = 100;
    form.y = 50;
    ASSERT_TRUE(form.Apply());
    ExpectBox(Selection(), 100, 50, 110, 55);
    EXPECT_EQ(form.x, 100);  // refreshed from the moved box

    // Relative: offsets below the threshold do nothing; the fields show 0 and 0 after a move.
    form.SetAbsolute(false);
    EXPECT_EQ(form.x, 0);
    const int before = Undos();
    form.x = 0.00005;
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), before);
    form.x = 0.0002;
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), before + 1);
    ExpectBox(Selection(), 100.0002, 50, 110.0002, 55);
    EXPECT_EQ(form.x, 0);
    EXPECT_EQ(form.y, 0);
    // The choices hold for the next form of the run.
    EXPECT_EQ(MoveForm::GetRunAnchor(), 2);
    EXPECT_FALSE(MoveForm(*doc).absolute);
    form.SetAbsolute(true);
    form.SetAnchor(4);

    doc->EditUndo();
    ExpectBox(Selection(), 100, 50, 110, 55);
}

TEST_F(TransformForms, AnEmptySelectionEmptiesAndDisablesEveryField)
{
    vcCadObject* box = Box(0, 0, 10, 5);
    MoveForm move(*doc);
    SizeForm size(*doc);
    RotateForm rotate(*doc);
    MirrorForm mirror(*doc);
    move.Start();
    size.Start();
    EXPECT_TRUE(move.AreFieldsEnabled());
    doc->GetSelectionList().Remove(box, false);
    EXPECT_TRUE(move.fieldsEmpty);
    EXPECT_FALSE(move.applyEnabled);
    EXPECT_FALSE(move.AreFieldsEnabled());
    EXPECT_FALSE(move.AreAnchorsEnabled());
    EXPECT_TRUE(size.fieldsEmpty);
    EXPECT_FALSE(size.applyEnabled);
    EXPECT_FALSE(rotate.AreControlsEnabled());
    EXPECT_FALSE(mirror.AreButtonsEnabled());
    EXPECT_FALSE(move.Apply());
    EXPECT_FALSE(size.Apply());
    EXPECT_FALSE(mirror.Mirror(0));
    // Selecting again fills them.
    doc->GetSelectionList().Add(box, true, false);
    EXPECT_FALSE(move.fieldsEmpty);
    EXPECT_EQ(size.width, 10);
}

TEST_F(TransformForms, SizeScalesAboutTheAnchorKeepingProportions)
{
    for (auto [anchor, x0, y0, x1, y1] : {std::tuple{2, 0.0, 0.0, 20.0, 10.0}, {4, -5.0, -2.5, 15.0, 7.5}}) {
        vcCadObject* box = Box(0, 0, 10, 5);
        SizeForm form(*doc);
        LinkedSizes view;
        form.SetSizeView(&view);
        form.Start();
        form.SetAnchor(anchor);
        ASSERT_TRUE(form.keepProportions);
        EXPECT_EQ(form.GetSelectionWidth(), 10);
        form.OnWidthChanged(20);
        ASSERT_EQ(view.shown.size(), 1u);
        EXPECT_EQ(view.shown[0], (std::pair<bool, double>{false, 10}));
        ASSERT_TRUE(form.Apply());
        ExpectBox(Selection(), x0, y0, x1, y1);
        form.SetSizeView(nullptr);
        doc->GetSelectionList().Remove(box, false);
    }
    SizeForm(*doc).SetAnchor(4);
}

TEST_F(TransformForms, SizeOfALineAndOfOneSideOnly)
{
    // A horizontal line: the factor comes from the width, no height is written, X and Y scale.
    vcCadObject* line = Polyline({{0, 3}, {10, 3}});
    {
        SizeForm form(*doc);
        LinkedSizes view;
        form.SetSizeView(&view);
        form.Start();
        form.SetAnchor(2);
        form.OnWidthChanged(20);
        EXPECT_TRUE(view.shown.empty());
        EXPECT_EQ(form.height, 0);
        ASSERT_TRUE(form.Apply());
        ExpectBox(Selection(), 0, 3, 20, 3);
        form.SetSizeView(nullptr);
    }
    doc->GetSelectionList().Remove(line, false);

    // Without keep proportions and a height of 0 only X scales; within 0.001 nothing happens.
    Box(0, 0, 10, 5);
    SizeForm form(*doc);
    form.Start();
    form.SetKeepProportions(false);
    form.width = 10.0005;
    form.height = 5;
    const int undos = Undos();
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);
    form.width = 20;
    form.height = 0;
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 1);
    ExpectBox(Selection(), 0, 0, 20, 5);
    // A width not above zero disables Apply.
    form.OnWidthChanged(-1);
    EXPECT_FALSE(form.applyEnabled);
    form.SetKeepProportions(true);
    form.SetAnchor(4);
}

TEST_F(TransformForms, RotateTurnsAboutTheFirstCentreUntilTheSelectionChanges)
{
    Box(0, 0, 10, 2);
    RotateForm form(*doc);
    form.Start();
    form.SetAnchor(2);
    const int undos = Undos();
    form.angle = 0.00005;
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(Undos(), undos);
    form.angle = 45;
    ASSERT_TRUE(form.Apply());
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 2);
    ExpectBox(Selection(), -2, 0, 0, 10, 1e-6);
    // An anchor click or a selection change forgets the centre.
    EXPECT_FALSE(form.GetCentre().IsUnset());
    form.SetAnchor(4);
    EXPECT_TRUE(form.GetCentre().IsUnset());
    ASSERT_TRUE(form.Apply());
    EXPECT_FALSE(form.GetCentre().IsUnset());
    Box(50, 50, 1, 1);
    EXPECT_TRUE(form.GetCentre().IsUnset());
}

TEST_F(TransformForms, RotateLeavesOutWhatCannotTurnWithAMessage)
{
    struct Fixed : vcCadContour {
        using vcCadContour::vcCadContour;
        bool SupportsOperation(uint32_t mask) const override { return (mask & vcOpRotate) == 0; }
    };
    utScopedMessageResponder boxes;
    Box(0, 0, 10, 2);
    std::unique_ptr<vcCadPolyline> square(CreateRectangleObject(4, 4, {20, 0}, 0));
    auto* fixed = Add(new Fixed(square->GetContour()->Clone()), true);
    RotateForm form(*doc);
    form.Start();
    form.SetAnchor(2);
    form.angle = 90;
    ASSERT_TRUE(form.Apply());
    EXPECT_FALSE(fixed->IsSelected());
    ExpectBox(fixed->GetBounds(), 20, 0, 24, 4);
    ExpectBox(Selection(), -2, 0, 0, 10, 1e-6);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].style, 128u);
    form.SetAnchor(4);
}

TEST_F(TransformForms, MirrorAboutAnEdgeFlipsIntoTheSpaceBesideTheBox)
{
    Box(0, 0, 10, 5);
    const struct {
        int type;
        double x0, y0, x1, y1;
    } cases[] = {{0, -10, 0, 0, 5}, {1, 10, 0, 20, 5}, {2, 0, 5, 10, 10}, {3, 0, -5, 10, 0}};
    // Each flip is undone before the next.
    for (const auto& c : cases) {
        const int undos = Undos();
        ASSERT_TRUE(MirrorSelection(c.type, &doc->GetSelectionList(), false, false));
        ExpectBox(Selection(), c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Layer().GetObjectCount(), 1);
        doc->EditUndo();
        EXPECT_EQ(Undos(), undos);
        ExpectBox(Selection(), 0, 0, 10, 5);
    }
    EXPECT_FALSE(MirrorSelection(6, &doc->GetSelectionList(), false, false));
}

TEST_F(TransformForms, MirrorACopyLeavesTheOriginalsAndUndoesInOneStep)
{
    for (bool metric : {true, false}) {
        GetJobMaterialBlock().SetMetric(metric);
        const double gap = metric ? 0.002 : 0.00007874015748;
        vcCadObject* original = Box(0, 0, 10, 5);
        MirrorForm form(*doc);
        form.copy = true;
        const int undos = Undos();
        ASSERT_TRUE(form.Mirror(0));
        EXPECT_EQ(Layer().GetObjectCount(), 2);
        ExpectBox(original->GetBounds(), 0, 0, 10, 5);
        EXPECT_FALSE(original->IsSelected());
        ExpectBox(Selection(), -10 - gap, 0, -gap, 5, 1e-9);
        doc->EditUndo();
        EXPECT_EQ(Undos(), undos);
        EXPECT_EQ(Layer().GetObjectCount(), 1);
        ExpectBox(original->GetBounds(), 0, 0, 10, 5);
        Layer().RemoveObject(original);
        delete original;
        doc->GetSelectionList().Clear();
    }
    GetJobMaterialBlock().SetMetric(true);

    // Ctrl held asks for the copy as well.
    Box(0, 0, 10, 5);
    vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    EXPECT_TRUE(MirrorSelection(1, &doc->GetSelectionList(), false, false));
    vcSetKeyStateSource({});
    EXPECT_EQ(Layer().GetObjectCount(), 2);
    ExpectBox(Selection(), 10.002, 0, 20.002, 5);
}

TEST_F(TransformForms, ASelectionWithAToolpathOutlineIsNeverCopied)
{
    Box(0, 0, 10, 5);
    auto* outline = new vcCadToolpathOutline;
    outline->AddObject(CreateRectangleObject(2, 2, {20, 0}, 0));
    Add(outline, true);
    MirrorForm form(*doc);
    EXPECT_TRUE(form.AreButtonsEnabled());
    EXPECT_FALSE(form.IsCopyEnabled());
    form.copy = true;
    ASSERT_TRUE(form.Mirror(0));
    EXPECT_EQ(Layer().GetObjectCount(), 2);
    ExpectBox(Selection(), -22, 0, 0, 5);
}

TEST_F(TransformForms, SelectToolKeysMirrorAboutTheCentreLinesOrTheMaterial)
{
    GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
    doc->ActivateSelectTool(false, false);
    ASSERT_TRUE(dynamic_cast<vcSelectTool*>(doc->GetCurrentTool()));
    // A key as the view gets it from the window, the modifiers held down meanwhile.
    auto key = [&](int k, unsigned modifiers = 0) {
        vcSetKeyStateSource([modifiers](int down) {
            return (down == VK_CONTROL && (modifiers & MK_CONTROL)) || (down == VK_SHIFT && (modifiers & MK_SHIFT));
        });
        const bool taken = view.OnKeyDown(k, 1, modifiers);
        vcSetKeyStateSource({});
        return taken;
    };
    // An L shape, so that a flip shows in its start point.
    vcCadObject* shape = Polyline({{0, 0}, {10, 0}, {10, 5}});
    const int undos = Undos();
    EXPECT_TRUE(key('H'));
    EXPECT_EQ(Start(shape).x, 10);
    EXPECT_EQ(Start(shape).y, 0);
    ExpectBox(Selection(), 0, 0, 10, 5);
    doc->EditUndo();
    EXPECT_EQ(Undos(), undos);
    EXPECT_EQ(Start(shape).x, 0);
    EXPECT_TRUE(key('V'));
    EXPECT_EQ(Start(shape).y, 5);
    doc->EditUndo();

    // Shift: about the material's centre line.
    EXPECT_TRUE(key('H', MK_SHIFT));
    ExpectBox(Selection(), 590, 0, 600, 5);

    // Ctrl+V is the menus' Paste: the tool neither flips nor copies on it.
    const int before = Undos();
    for (unsigned modifiers : {unsigned(MK_CONTROL), unsigned(MK_CONTROL | MK_SHIFT)}) {
        key('V', modifiers);
        EXPECT_EQ(Layer().GetObjectCount(), 1) << modifiers;
        EXPECT_EQ(Undos(), before);
        ExpectBox(Selection(), 590, 0, 600, 5);
    }

    // With Ctrl a flipped copy, one undo step each: Ctrl+H about the selection's centre line,
    // Ctrl+Shift+H about the material's, Ctrl+B (beside V) the vertical one.
    struct Copy {
        int letter;
        unsigned modifiers;
        double x0, y0, x1, y1;
    };
    for (const Copy c : {Copy{'H', MK_CONTROL, 590, 0, 600, 5}, Copy{'H', MK_CONTROL | MK_SHIFT, 0, 0, 10, 5},
                         Copy{'B', MK_CONTROL, 590, 0, 600, 5}}) {
        EXPECT_TRUE(key(c.letter, c.modifiers)) << char(c.letter) << " " << c.modifiers;
        EXPECT_EQ(Layer().GetObjectCount(), 2) << char(c.letter) << " " << c.modifiers;
        EXPECT_EQ(Undos(), before + 1);
        ExpectBox(Selection(), c.x0, c.y0, c.x1, c.y1);
        doc->EditUndo();
        EXPECT_EQ(Layer().GetObjectCount(), 1);
        EXPECT_EQ(Undos(), before);
        // The copy was the selection: the shape is selected again for the next key.
        if (!shape->IsSelected())
            doc->GetSelectionList().Add(shape, true, false);
    }

    // The modifiers are the key's own: a Ctrl+H handled after Ctrl was let go is still a copy.
    vcSetKeyStateSource([](int) { return false; });
    EXPECT_TRUE(view.OnKeyDown('H', 1, MK_CONTROL));
    vcSetKeyStateSource({});
    EXPECT_EQ(Layer().GetObjectCount(), 2);
}

TEST_F(TransformForms, TheMoveFormLeavesTheHandlesToAFormTakingItsPlace)
{
    Box(0, 0, 10, 5);
    int mode = -1;
    auto move = std::make_unique<MoveForm>(*doc);
    auto size = std::make_unique<SizeForm>(*doc);  // a toolbox makes the next form first
    move.reset();
    ASSERT_TRUE(doc->IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 1);
    size.reset();
    move = std::make_unique<MoveForm>(*doc);
    move.reset();
    ASSERT_TRUE(doc->IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 0);
}

TEST_F(TransformForms, CommandsOpenTheFormsAndLeaveTheJobUnchanged)
{
    for (int id : {MoveForm::CmdMove, SizeForm::CmdSize, RotateForm::CmdRotate, MirrorForm::CmdMirror}) {
        doc->SetModifiedFlag(false);
        const bcdCommandEntry* entry = bcdCommandTable::Get().Find(id);
        ASSERT_TRUE(entry) << id;
        entry->handler(*doc);
        EXPECT_FALSE(doc->IsModified()) << id;
    }
    EXPECT_EQ(shell.opened, (std::vector<int>{32925, 32926, 32927, 32928}));
    // Close goes through the frame, which hosts the form.
    MoveForm(*doc).OnClose();
    EXPECT_EQ(shell.frameCloses, 1);
}

}  // namespace TransformForms_test
