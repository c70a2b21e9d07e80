/*
 * Drives the select tool through its mouse, key and menu handlers and checks what is then
 * selected, moved, scaled, turned, copied or deleted, and often how many undo steps that took. The
 * helpers pass a world point together with its pixel, and a drag is a press, a move and a release
 * in that order. Modifiers reach the tool as event flags or through the fixture's held keys, so a
 * test sets what its path reads. The material block, menu host and editor registration are not the
 * document's, so the tests that change them put them back.
 */
#include "drawing/vcSelectTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/tests/EditFixture.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcToolKeys.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "app/tests/ScopedOpenJob.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "util/utFilePaths.h"

namespace vcSelectTool_test {

namespace {
class SelectTool : public EditFixture {
protected:
    SelectTool()
    {
        doc->ActivateSelectTool(false, false);
        tool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
        // Snapping could pull a drag's end to a node, and the boxes below are checked to 1e-9.
        tool->EnableSnapping(false);
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Press(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonDown(&view, flags | MK_LBUTTON, Px(p), p); }
    void Move(const gePoint2& p, unsigned flags = 0) { tool->OnMouseMove(&view, flags | MK_LBUTTON, Px(p), p); }
    void Release(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonUp(&view, flags, Px(p), p); }
    void Click(const gePoint2& p, unsigned flags = 0)
    {
        Press(p, flags);
        Release(p, flags);
    }
    void Drag(const gePoint2& from, const gePoint2& to, unsigned flags = 0)
    {
        Press(from, flags);
        Move(to, flags);
        Release(to, flags);
    }
    // Goes straight to the tool, past the view's key table, with no modifier flags; Shift for a
    // key is set with keys.Hold beforehand.
    void Key(int key) { tool->OnKeyDown(&view, key, 1, 0, {}, {}); }
    vcSelectionList& Sel() { return doc->GetSelectionList(); }
    static void ExpectBox(const geBox2& box, double x0, double y0, double x1, double y1)
    {
        EXPECT_NEAR(box.minX, x0, 1e-9);
        EXPECT_NEAR(box.minY, y0, 1e-9);
        EXPECT_NEAR(box.maxX, x1, 1e-9);
        EXPECT_NEAR(box.maxY, y1, 1e-9);
    }

    vcSelectTool* tool = nullptr;
};

TEST_F(SelectTool, ClicksSelectShowAndHideHandlesAndShiftRemoves)
{
    auto* a = Add(EditSquare(0, 0, 2), false);
    auto* b = Add(EditSquare(10, 0, 2), true);

    Click({0.5, 0});
    ASSERT_EQ(Sel().GetCount(), 1);
    EXPECT_EQ(Sel().GetHead(), a);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(tool->AreHandlesShown());

    // The same click on an object already selected only switches the handles: on here, off at the
    // next.
    Click({0.5, 0});
    EXPECT_TRUE(tool->AreHandlesShown());
    Click({0.5, 0});
    EXPECT_FALSE(tool->AreHandlesShown());
    EXPECT_EQ(Sel().GetCount(), 1);

    // Shift makes a click a switch: it adds b, which is not selected, and the next one takes out
    // a, which is.
    Click({11, 0}, MK_SHIFT);
    EXPECT_EQ(Sel().GetCount(), 2);
    Click({0.5, 0}, MK_SHIFT);
    ASSERT_EQ(Sel().GetCount(), 1);
    EXPECT_EQ(Sel().GetHead(), b);

    // A click on empty space clears; with Shift it keeps the selection.
    Click({5, 20}, MK_SHIFT);
    EXPECT_EQ(Sel().GetCount(), 1);
    Click({5, 20});
    EXPECT_TRUE(Sel().IsEmpty());
    EXPECT_FALSE(view.captured);
}

TEST_F(SelectTool, ABoxFromRightToLeftSelectsByCrossing)
{
    auto* inside = Add(EditSquare(1, 1, 2), false);
    auto* crossing = Add(EditSquare(5, 1, 4), false);

    // Left to right takes only what lies wholly inside: the box ends at x 6, while the second
    // square runs from 5 to 9.
    Drag({0, 0}, {6, 4});
    ASSERT_EQ(Sel().GetCount(), 1);
    EXPECT_EQ(Sel().GetHead(), inside);

    Drag({6, 4}, {0, 0});
    EXPECT_EQ(Sel().GetCount(), 2);
    EXPECT_TRUE(crossing->IsSelected());

    // Shift+box adds what is not selected and takes out what is.
    Click({20, 20});
    // Selects the first square by its bottom edge, so the Shift box, holding both, drops it and
    // adds the other.
    Click({2, 1});
    Drag({0, 0}, {10, 6}, MK_SHIFT);
    ASSERT_EQ(Sel().GetCount(), 1);
    EXPECT_EQ(Sel().GetHead(), crossing);
    // The box left nothing on the screen.
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(SelectTool, CornerDragsScaleWithAndWithoutModifiers)
{
    struct Case {
        unsigned flags;
        bool alt;
        double x0, y0, x1, y1;
    };
    // The corner goes from (10, 5) to (14, 9), factors 1.4 and 1.8. Plain, the larger serves both
    // axes: 18 by 9. With Alt each axis keeps its own: 14 by 9. With Shift the scaling is about
    // the centre (5, 2.5), where the factors are 9/5 = 1.8 and 6.5/2.5 = 2.6; 2.6 gives x from 5 -
    // 13 to 5 + 13 and y from -4 to 9.
    for (const Case& c : {Case{0, false, 0, 0, 18, 9}, Case{0, true, 0, 0, 14, 9}, Case{MK_SHIFT, false, -8, -4, 18, 9}}) {
        SCOPED_TRACE(c.flags * 2 + c.alt);
        Sel().Clear();
        auto* box = Add(EditSquare(0, 0, 10, 5), true);
        tool->SetHandleMode(true, false);
        // The MK_ mouse flags have no bit for Alt, so it is given as a held key.
        keys.Hold(c.alt ? std::vector<int>{VK_MENU} : std::vector<int>{});
        Press({10, 5}, c.flags);
        EXPECT_EQ(tool->GetDragHandle(), vcSelectTool::handleCornerMaxMax);
        Move({14, 9}, c.flags);
        Release({14, 9}, c.flags);
        ExpectBox(box->GetBounds(), c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(UndoText(), L"Scale");
    }
}

TEST_F(SelectTool, TurningWithShiftSnapsToFifteenDegrees)
{
    const geBox2 box({0, 0}, {10, 10});
    const gePoint2 centre(5, 5);
    const gePoint2 h(12, 12);
    // The nearest multiple of 15 wins, and the exact half, 7.5, goes down to 0. -7.6 goes to -15,
    // written as 345, the same turn.
    for (auto [degrees, expected] : {std::pair{7.5, 0.0}, {7.6, 15.0}, {22.4, 15.0}, {-7.6, 345.0}}) {
        const gePoint2 c = geMatrix3::Rotation(centre, degrees).TransformXY(h);
        // Asked directly, without a drag: c is where the pointer is and h where it took hold; the
        // last two arguments are Shift and Alt.
        const geMatrix3 m = tool->ComputeHandleTransform(&view, vcSelectTool::handleRotateMaxMax, c, h, box, true, false);
        const gePoint2 turned = m.TransformXY(h);
        const gePoint2 want = geMatrix3::Rotation(centre, expected).TransformXY(h);
        EXPECT_NEAR(turned.x, want.x, 1e-9) << degrees;
        EXPECT_NEAR(turned.y, want.y, 1e-9) << degrees;
        EXPECT_EQ(tool->GetUndoKind(), vcSelectTool::KindRotate);
    }
    // With Alt the turn is about the opposite corner.
    const gePoint2 c = geMatrix3::Rotation(gePoint2(0, 0), 90).TransformXY(h);
    const geMatrix3 m = tool->ComputeHandleTransform(&view, vcSelectTool::handleRotateMaxMax, c, h, box, false, true);
    // A quarter turn about (0, 0) takes (10, 0) to (0, 10); about the centre it would go to (10,
    // 10).
    EXPECT_NEAR(m.TransformXY({10, 0}).x, 0, 1e-9);
    EXPECT_NEAR(m.TransformXY({10, 0}).y, 10, 1e-9);
}

TEST_F(SelectTool, MovingWithShiftKeepsToTheLargerAxis)
{
    auto* box = Add(EditSquare(0, 0, 2), true);
    tool->SetHandleMode(true, false);
    // 3 across against 1 up: the smaller part is dropped, so y stays at 0 to 2.
    Drag({1, 1}, {4, 2}, MK_SHIFT);  // the centre handle
    ExpectBox(box->GetBounds(), 3, 0, 5, 2);
    EXPECT_EQ(UndoText(), L"Move");
}

TEST_F(SelectTool, CtrlAtTheReleaseMovesACopyThroughMemoryAfterThreePixels)
{
    auto* original = Add(EditSquare(0, 0, 2), true);
    // Marker bytes: the copy must not go through the clipboard, so they have to be there unchanged
    // afterwards, with no set counted.
    clipboard.data = {1, 2, 3};
    clipboard.hasData = true;
    tool->SetHandleMode(true, false);
    keys.Hold({VK_CONTROL});

    // 0.3 units at 10 pixels a unit: 3 pixels, from a point of the outline that is no handle.
    Drag({0, 0.5}, {0.3, 0.5});
    EXPECT_EQ(UserObjectCount(), 2);
    ExpectBox(original->GetBounds(), 0, 0, 2, 2);
    ASSERT_EQ(Sel().GetCount(), 1);
    auto* copy = Sel().GetHead();
    EXPECT_NE(copy, original);
    ExpectBox(copy->GetBounds(), 0.3, 0, 2.3, 2);
    // Copying and moving make one undo step, so the single undo below takes the copy away.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_EQ(clipboard.data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(clipboard.sets, 0);
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 1);

    // Two pixels: the selection itself moves.
    Sel().Clear();
    Sel().Add(original, true, false);
    tool->SetHandleMode(true, false);
    // Ctrl is still held, yet 2 pixels is under the threshold, so no copy is made.
    Drag({0, 0.5}, {0.2, 0.5});
    EXPECT_EQ(UserObjectCount(), 1);
    ExpectBox(original->GetBounds(), 0.2, 0, 2.2, 2);
}

TEST_F(SelectTool, ArrowKeysNudgeAndDigitsTurn)
{
    auto* box = Add(EditSquare(0, 0, 2), true);
    Key(VK_RIGHT);
    // 0.4 units is 4 pixels at this scale; with Shift the step below is 2 units, five times as
    // far.
    ExpectBox(box->GetBounds(), 0.4, 0, 2.4, 2);
    EXPECT_EQ(UndoText(), L"Nudge");
    keys.Hold({VK_SHIFT});
    Key(VK_UP);
    ExpectBox(box->GetBounds(), 0.4, 2, 2.4, 4);
    keys.Hold({});

    // The turn's sense shows on a rectangle's first corner: +45 degrees is counter-clockwise.
    auto* bar = Add(EditSquare(20, 20, 4, 2), false);
    Sel().Clear();
    Sel().Add(bar, true, false);
    Key('9');
    // The corner (20, 20) is (-2, -1) from the centre (22, 21). Turned by +45 it becomes (-r,
    // -3r); the two presses of 0 bring it to -45, at (-3r, r). A square's bounds would be the same
    // either way.
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(bar->GetContour()->GetFirstSpan()->GetStart().x, 22 - r, 1e-9);
    EXPECT_NEAR(bar->GetContour()->GetFirstSpan()->GetStart().y, 21 - 3 * r, 1e-9);
    Key('0');
    Key('0');
    EXPECT_NEAR(bar->GetContour()->GetFirstSpan()->GetStart().x, 22 - 3 * r, 1e-9);
    EXPECT_NEAR(bar->GetContour()->GetFirstSpan()->GetStart().y, 21 + r, 1e-9);
    Sel().Clear();
    Sel().Add(box, true, false);
    const int before = doc->GetUndoManager().GetUndoCount();

    Key('9');
    EXPECT_EQ(UndoText(), L"Rotate");
    // The square's centre is (1.4, 3) and its half diagonal the root of 2, which is its half width
    // once turned by 45 degrees.
    const double half = std::sqrt(2.0);
    ExpectBox(box->GetBounds(), 1.4 - half, 3 - half, 1.4 + half, 3 + half);
    Key('0');
    ExpectBox(box->GetBounds(), 0.4, 2, 2.4, 4);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), before + 2);

    // Escape clears the selection; then nothing moves.
    Key(VK_ESCAPE);
    EXPECT_TRUE(Sel().IsEmpty());
    Key(VK_LEFT);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), before + 2);
}

TEST_F(SelectTool, DeleteGroupAndUngroupKeys)
{
    Add(EditSquare(0, 0), true);
    Add(EditSquare(2, 0), true);
    // The group key comes in lower case and the ungroup key in upper. Each command leaves its
    // result selected, which the next one relies on.
    Key('g');
    ASSERT_EQ(Active()->GetObjectCount(), 1);
    Key('U');
    EXPECT_EQ(Active()->GetObjectCount(), 2);
    Key(VK_DELETE);
    EXPECT_EQ(UserObjectCount(), 0);
}

// The flips as a key press reaches the view, which hands the tool only the keys of its table: H
// and V flip, with Shift about the material's centre line; Ctrl+H and Ctrl+B (beside V, whose Ctrl
// is the menus' Paste) flip a copy, with Shift about the material's centre line.
TEST_F(SelectTool, FlipKeysFlipTheSelectionOrACopyAboutItsOrTheMaterialsCentreLine)
{
    // A copy to put back at the end, or the box set next could stay in force for later tests.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    // Puts the material's centre lines at x 50 and y 30; the triangle's own are x 12 and y 21. So
    // H takes the apex's x from 10 to 14, or to 90 with Shift, and V its y from 22 to 20, or to
    // 38.
    GetJobMaterialBlock().SetBox(0, 0, 0, 100, 60, 10);
    // A right triangle starting at its apex (10, 22): a flip shows where the apex goes.
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(10, 22), gePoint2(10, 20));
    c->LineTo(gePoint2(14, 20));
    c->LineTo(gePoint2(10, 22));
    auto* triangle = Add(c, true);
    const auto apex = [](vcCadObject* o) {
        const gePoint2 p = dynamic_cast<vcCadContour*>(o)->GetStartPoint();
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    };
    const struct {
        int key;
        std::vector<int> held;
        bool taken;
        const char* apex;  // of the selection after the key: the copy when one was made
        int objects;
    } cases[] = {
        {'H', {}, true, "14,22", 1},
        {'H', {VK_SHIFT}, true, "90,22", 1},
        {'H', {VK_CONTROL}, true, "14,22", 2},
        {'H', {VK_CONTROL, VK_SHIFT}, true, "90,22", 2},
        {'V', {}, true, "10,20", 1},
        {'V', {VK_SHIFT}, true, "10,38", 1},
        {'B', {VK_CONTROL}, true, "10,20", 2},
        {'B', {VK_CONTROL, VK_SHIFT}, true, "10,38", 2},
        {'V', {VK_CONTROL}, false, "10,22", 1},  // the menus' Paste
        {'B', {}, false, "10,22", 1},
    };
    for (const auto& k : cases) {
        unsigned flags = 0;
        for (int held : k.held)
            flags |= held == VK_SHIFT ? MK_SHIFT : MK_CONTROL;
        SCOPED_TRACE(vcToolKeyName({k.key, flags}));
        keys.Hold(k.held);
        const int undo = doc->GetUndoManager().GetUndoCount();
        EXPECT_EQ(view.OnKeyDown(k.key, 1, flags), k.taken);
        keys.Hold({});
        EXPECT_EQ(UserObjectCount(), k.objects);
        ASSERT_EQ(Sel().GetCount(), 1);
        EXPECT_EQ(apex(Sel().GetHead()), k.apex);
        if (k.objects == 2) {
            EXPECT_NE(Sel().GetHead(), triangle);
            EXPECT_EQ(apex(triangle), "10,22");
        }
        if (!k.taken)
            continue;
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo + 1);
        doc->EditUndo();
        ASSERT_EQ(UserObjectCount(), 1);
        EXPECT_EQ(apex(triangle), "10,22");
        Sel().Clear();
        Sel().Add(triangle, true, false);
    }

    // The saved job holds the original and its flipped copy.
    keys.Hold({VK_CONTROL});
    ASSERT_TRUE(view.OnKeyDown('H', 1, MK_CONTROL));
    keys.Hold({});
    // The process id keeps runs side by side from sharing the file.
    const std::filesystem::path job =
        std::filesystem::temp_directory_path() / ("zentu_flipcopy_" + std::to_string(::getpid()) + ".tsk");
    ASSERT_TRUE(doc->SaveProjectFile(utWidePath(job)));
    // The old document goes with its objects, so triangle and tool are not used from here on.
    doc = std::make_unique<BramlexCadDoc>();
    doc->SetView(&view);
    doc->OnNewDocument();
    ASSERT_TRUE(doc->LoadProjectFile(utWidePath(job)));
    std::filesystem::remove(job);
    std::vector<std::string> apexes;
    for (auto* layer : doc->GetLayers().GetLayers())
        if (!layer->IsSystemLayer())
            for (vcCadObject* o : layer->GetObjects().ToVector())
                apexes.push_back(apex(o));
    // Sorted so that the check does not depend on the order of layers and objects after loading.
    std::sort(apexes.begin(), apexes.end());
    EXPECT_EQ(apexes, (std::vector<std::string>{"10,22", "14,22"}));
    GetJobMaterialBlock() = saved;
}

TEST_F(SelectTool, ALostCaptureEndsADragAsAReleaseWould)
{
    auto* box = Add(EditSquare(0, 0, 2), true);
    tool->SetHandleMode(true, false);
    Press({1, 1});
    Move({3, 1});
    EXPECT_GT(view.GetOverlay().GetCount(), 0u);  // the drag preview
    tool->OnCaptureLost(&view, Px({3, 1}), {3, 1});
    ExpectBox(box->GetBounds(), 2, 0, 4, 2);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_FALSE(tool->IsMouseCaptured());
    // The capture is already gone, so the tool must not ask the view to release it.
    EXPECT_EQ(view.releases, 0);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);

    // A box cut short selects what it held.
    Click({20, 20});
    // The box from (1, -1) to (5, 3) goes left to right and holds the square, now at 2 to 4 by 0
    // to 2, whole.
    Press({1, -1});
    Move({5, 3});
    tool->OnCaptureLost(&view, Px({5, 3}), {5, 3});
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(SelectTool, HandlesNeedEveryObjectToSupportTheirOperation)
{
    struct Fixed : vcCadContour {
        using vcCadContour::vcCadContour;
        // Refuses any mask that includes turning and accepts all others.
        bool SupportsOperation(uint32_t mask) const override { return (mask & vcOpRotate) == 0; }
    };
    Add(EditSquare(0, 0, 2), true);
    auto* fixed = new Fixed(EditSquare(4, 0, 2));
    Active()->AddObject(fixed, true);
    Sel().Add(fixed, true, false);
    tool->SetHandleMode(true, false);
    EXPECT_TRUE(tool->HandleEnabled(vcOpScale));
    EXPECT_FALSE(tool->HandleEnabled(vcOpRotate));
    gePoint2 at;
    // With turning off, nothing answers 9 pixels out from the lower corner, while the scaling
    // corner of the joint box, 0 to 6 by 0 to 2, still does.
    const double off = 9 / view.GetScale();
    EXPECT_EQ(tool->HitHandle(&view, {-off, -off}, 0.4, at), vcSelectTool::handleNone);
    EXPECT_EQ(tool->HitHandle(&view, {6, 2}, 0.4, at), vcSelectTool::handleCornerMaxMax);
    // Turning by key drops what cannot turn, with a message.
    Key('9');
    EXPECT_FALSE(fixed->IsSelected());
    EXPECT_EQ(boxes.Shown().size(), 1u);
}
}  // namespace

namespace {
// Takes the place of the pop-up: keeps each menu it is shown and returns at once the command in
// answer, which must be set before the click.
struct ScriptedMenu : vcContextMenuHost {
    int TrackMenu(const vcContextMenu& menu, const vcPixel& pixel) override
    {
        shown.push_back(menu);
        at = pixel;
        return answer;
    }
    std::vector<vcContextMenu> shown;
    vcPixel at;
    int answer = 0;
};

TEST_F(SelectTool, TheContextMenuGreysWhatTheSelectionCannotDo)
{
    vcContextMenu empty = tool->BuildContextMenu(&view, {0, 0});
    EXPECT_EQ(empty.menuId, 221);
    // Tracing needs one picture.
    EXPECT_EQ(empty.removed, (std::vector<int>{33141, 33148, 33149, 33440}));
    // With nothing selected: nothing to cut, delete, reorder or edit the nodes of.
    for (int id : {57634, 57635, 33082, 33078, 33370, 33220, 33091, 33150, 33061, 33225, 33226, 33098})
        EXPECT_TRUE(empty.IsDisabled(id)) << id;
    EXPECT_FALSE(empty.IsDisabled(57637));
    EXPECT_FALSE(empty.IsDisabled(32981));

    // One open contour of two spans: group is out, joining and closing are offered; conversion to
    // curves needs text or an envelope and splitting text needs text.
    auto* open = new vdContour(0.001);
    open->AddLine(gePoint2(0, 0), gePoint2(5, 0));
    open->LineTo(gePoint2(5, 5));
    Add(open, true);
    vcContextMenu one = tool->BuildContextMenu(&view, {0, 0});
    EXPECT_TRUE(one.IsDisabled(33078));
    for (int id : {33091, 33092, 33093, 33095, 33096, 33097})
        EXPECT_FALSE(one.IsDisabled(id)) << id;
    for (int id : {33077, 33132})
        EXPECT_TRUE(one.IsDisabled(id)) << id;
    for (int id : {57634, 33061, 33225, 33226, 33098})
        EXPECT_FALSE(one.IsDisabled(id)) << id;
    EXPECT_TRUE(one.IsDisabled(33370));

    Add(EditSquare(10, 0), true);
    // Two selected: the order changes one object at a time.
    vcContextMenu two = tool->BuildContextMenu(&view, {0, 0});
    for (int id : {33225, 33226})
        EXPECT_TRUE(two.IsDisabled(id)) << id;
    ASSERT_TRUE(doc->Group(&view));
    vcContextMenu group = tool->BuildContextMenu(&view, {0, 0});
    // 33370 was off with nothing selected and with a plain contour; a selected group turns it on.
    EXPECT_FALSE(group.IsDisabled(33370));
    for (int id : {33091, 33095})
        EXPECT_TRUE(group.IsDisabled(id)) << id;
}

TEST_F(SelectTool, TheMenuJoinsTwoOpenVectorsAndClosesOne)
{
    ScriptedMenu menu;
    // The previous host goes back at the end, because menu is a local and the pointer would
    // outlive it.
    auto* previous = vcSetContextMenuHost(&menu);
    auto line = [](double x0, double x1) {
        auto* c = new vdContour(0.001);
        c->AddLine(gePoint2(x0, 0), gePoint2(x1, 0));
        c->LineTo(gePoint2(x1, 3));
        return c;
    };
    Add(line(10, 20), true);
    Add(line(0, 9), true);
    menu.answer = 33091;
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_FALSE(menu.shown[0].IsDisabled(33091));
    ASSERT_EQ(UserObjectCount(), 1);
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    const vdContour* joined = doc->GetSelectionList().GetHead()->GetContour();
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->IsClosed());
    EXPECT_EQ(joined->GetSpanCount(), 5);  // two spans each and the bridging line

    menu.answer = 33096;  // close with a straight line
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    ASSERT_EQ(UserObjectCount(), 1);
    EXPECT_TRUE(doc->GetSelectionList().GetHead()->GetContour()->IsClosed());
    vcSetContextMenuHost(previous);
}

TEST_F(SelectTool, ContextCommandsPostOrRunAtTheClick)
{
    ScriptedMenu menu;
    auto* previous = vcSetContextMenuHost(&menu);
    Add(EditSquare(0, 0), true);
    Add(EditSquare(2, 0), true);
    menu.answer = 57634;
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    ASSERT_EQ(menu.shown.size(), 1u);
    // The menu opens 2 pixels right of and below the click.
    EXPECT_EQ(menu.at, (vcPixel{52, 62}));
    // This command is only posted to the shell; the three that follow act before the click
    // returns.
    EXPECT_EQ(shell.posted, std::vector<int>{57634});

    menu.answer = 33078;  // group runs here
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    EXPECT_EQ(Active()->GetObjectCount(), 1);
    menu.answer = 33371;
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    EXPECT_EQ(Active()->GetObjectCount(), 2);
    menu.answer = 33061;
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    EXPECT_EQ(UserObjectCount(), 0);

    // Nothing while the program works.
    SetAppWorking(true);
    tool->OnRButtonDown(&view, MK_RBUTTON, {50, 60}, {5, 6});
    // Cleared before the check, and the count stays at the four menus opened by the earlier
    // clicks.
    SetAppWorking(false);
    EXPECT_EQ(menu.shown.size(), 4u);
    vcSetContextMenuHost(previous);
}
}  // namespace

namespace {
TEST_F(SelectTool, AClickOnAGuideSelectsWhileADragAcrossItMovesTheGuide)
{
    doc->GetGuideLineManager()->SetGuidesShown(true);
    vcGuideLine* guide = doc->AddVerticalGuide(&view, {5, 0});
    ASSERT_TRUE(guide);
    auto* square = Add(EditSquare(3, 0, 4), false);

    Click({5, 0});  // on the guide and on the square's bottom edge
    EXPECT_TRUE(square->IsSelected());
    EXPECT_EQ(guide->GetPosition().x, 5);
    EXPECT_FALSE(view.captured);

    Click({20, 20});
    // Inside the square but on none of its edges, so only the guide is under the pointer.
    Press({5, 2});
    Move({8, 2});
    Release({8, 2});
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    // Looked up by place rather than through the old pointer, so the check holds even if the move
    // made a new guide.
    vcGuideLine* moved = doc->HitTestGuideLine(&view, {8, 2});
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->GetPosition().x, 8, 1e-9);
    EXPECT_FALSE(view.captured);
}
}  // namespace

TEST_F(SelectTool, ADoubleClickOnAToolpathPreviewOpensItsToolpathInItsForm)
{
    ScopedOpenJob job;
    auto* tp = new mcToolpath(L"Profile 1", nullptr, mcToolpathPosData(), nullptr);
    // Names the editor: the string has to match the one registered below for the double click to
    // find the form.
    tp->SetString(L"EditingDialog", L"uiTestForm");
    ASSERT_TRUE(theToolpathManager.AddToolpath(tp));
    // The preview is tied to the toolpath by this id, not by a pointer.
    const UUID id = tp->GetUUID();
    auto* paths = new vdContourGroup(true);
    paths->AddContour(EditSquare(0, 0, 2));
    doc->AddToolpathPreview(paths, id, 0, 1.0, true, false);
    std::vector<std::wstring> edited;
    mcToolpathManager::RegisterEditor(L"uiTestForm", [&edited](mcToolpath& toolpath) {
        edited.push_back(toolpath.GetName());
        return true;
    });

    tool->OnLButtonDblClk(&view, MK_LBUTTON, Px({0.5, 0}), {0.5, 0});
    EXPECT_EQ(edited, (std::vector<std::wstring>{L"Profile 1"}));
    EXPECT_EQ(shell.toolpathPanes, 1);
    // A preview whose toolpath is gone opens nothing.
    EXPECT_FALSE(doc->EditToolpathOfPreview(UUID{}));
    EXPECT_EQ(shell.toolpathPanes, 1);

    // The editor holds a reference to edited, so it must be gone before that vector is.
    mcToolpathManager::RegisterEditor(L"uiTestForm", nullptr);
    theToolpathManager.DeleteAll();
}

}  // namespace vcSelectTool_test
