/*
 * Tests guide lines through the stages of their life: building one from a point and angle,
 * snapping to it and hitting it, drawing, storing, and dragging it with the mouse. Most tests
 * share a fixture that joins a document host to a recording view, so a drag runs from the view's
 * mouse events or direct calls through the select tool's guide dragger into the guide line
 * manager, whose list is then checked. Drags also read two pieces of global state, the snap
 * manager's settings and the key state source. The fixture resets the first before each test, and
 * a scoped helper puts back the second.
 */
#include "drawing/vcGuideLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "drawing/tests/TestDrawingHost.h"
#include "drawing/tests/ViewFixtures.h"
#include "drawing/vcGuideDragger.h"
#include "drawing/vcGuideLineManager.h"
#include "platform/vcKeyState.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSnapManager.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utNumberFormat.h"

namespace vcGuideLine_test {

using namespace archive_bytes;
using Op = vcRecordingCanvas::Op;

namespace {

// Replaces the global key state source for the length of a scope, so a test can hold Shift or Ctrl
// without a keyboard. The lambda keeps its own copy of the list. The destructor installs an empty
// source whatever was there before, so two of these must not be nested.
struct HeldKeys {
    explicit HeldKeys(std::vector<int> keys)
    {
        vcSetKeyStateSource([keys](int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); });
    }
    ~HeldKeys() { vcSetKeyStateSource({}); }
};

// A 400 x 300 view at 10 pixels a unit from the origin, on a job with the select tool current.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The snap manager outlives a test, and one test here switches snapGuideDragging off.
        // Without this reset the tests run after it would inherit that setting.
        GetSnapManager() = vcSnapManager();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 30, 20, 10, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
        view.SetDocument(&doc);
        view.SetClientSize(400, 300);
    }
    void TearDown() override { GetJobMaterialBlock().ClearBox(); }

    vcGuideLineManager& Guides() { return *doc.GetGuideLineManager(); }
    vcSelectTool& Select() { return *dynamic_cast<vcSelectTool*>(doc.GetToolList().FindTool(L"vcSelectTool")); }
    vcGuideLine* Add(double x, double y, double angle)
    {
        auto* guide = new vcGuideLine(x, y, angle);
        Guides().AddGuide(guide);
        return guide;
    }
    // Presses on the guide at pixel, drags to the pixels given and lets go.
    void DragGuide(vcGuideLine* guide, vcPixel from, std::initializer_list<vcPixel> path)
    {
        // The drag starts on the dragger itself, so no hit test decides which guide is taken. The
        // capture that follows is what lets the view's mouse events reach the select tool and its
        // dragger.
        Select().GetGuideDragger().BeginMove(guide, view.ClientToWorld(from), from, &view);
        Select().CaptureMouse(&view);
        vcPixel last = from;
        for (vcPixel p : path)
            view.OnMouseMove(MK_LBUTTON, last = p);
        // The button goes up at the last pixel of the path, or at the press point when the path is
        // empty.
        view.OnLButtonUp(0, last);
    }

    // The view holds a pointer to the document, so the document is declared first and destroyed
    // last.
    TestDrawingHost doc;
    RecordingView view;
};

}  // namespace

// Angles more than a full turn out are not wrapped: 400 becomes 0, not 40. Exactly 360 is kept and
// counts as angled. The pair 90.009 and 90.02 brackets the tolerance within which a guide still
// counts as vertical.
TEST(vcGuideLine, AnglesAreNormalisedAndGiveTheType)
{
    struct Case {
        double angle;
        double kept;
        vcGuideLine::Type type;
    } cases[] = {
        {-90, 270, vcGuideLine::vertical}, {400, 0, vcGuideLine::horizontal}, {-400, 0, vcGuideLine::horizontal},
        {180, 180, vcGuideLine::horizontal}, {90.009, 90.009, vcGuideLine::vertical},
        {90.02, 90.02, vcGuideLine::angled}, {45, 45, vcGuideLine::angled}, {360, 360, vcGuideLine::angled},
    };
    for (const Case& c : cases) {
        const vcGuideLine guide(1, 2, c.angle);
        EXPECT_DOUBLE_EQ(guide.GetAngle(), c.kept) << c.angle;
        EXPECT_EQ(guide.GetType(), c.type) << c.angle;
    }
    // Vertical and horizontal guides point along the positive axis even when the kept angle points
    // the other way: -90 is kept as 270 but gives (0, 1).
    EXPECT_EQ(vcGuideLine(0, 0, -90).GetDirection(), gePoint2(0, 1));
    EXPECT_EQ(vcGuideLine(0, 0, 180).GetDirection(), gePoint2(1, 0));
    EXPECT_NEAR(vcGuideLine(0, 0, 60).GetDirection().x, 0.5, 1e-12);
    EXPECT_FALSE(vcGuideLine(0, 0, 0).GetId() == vcGuideLine(0, 0, 0).GetId());
}

TEST_F(GuideTest, SnapAndHitFindTheNearestVerticalOrHorizontalGuide)
{
    vcGuideLine* v1 = Add(1.0, 0.0, 90);
    vcGuideLine* v2 = Add(1.5, 0.0, 90);
    vcGuideLine* h = Add(0.0, 2.0, 0);
    Add(0.0, 0.0, 45);  // angled: never hit or snapped

    gePoint2 out;
    // The result tells which coordinate was snapped: 1 for x, 2 for y, 0 for none. The limit
    // itself still counts, as the point lies exactly 0.25 away. These coordinates are exact in
    // binary, so rounding cannot upset the comparison.
    EXPECT_EQ(v1->SnapTest({1.25, 7}, 0.25, &out), 1);
    EXPECT_EQ(out, gePoint2(1.0, 7));
    EXPECT_EQ(h->SnapTest({5, 2.25}, 0.25), 2);
    EXPECT_EQ(h->SnapTest({5, 2.3}, 0.25), 0);

    // The point is 0.375 from v1 and 0.125 from v2, so both are in reach and the nearer wins.
    EXPECT_EQ(Guides().FindNearestGuide({1.375, 9}, 0.5), v2);
    EXPECT_EQ(Guides().FindNearestGuide({1.25, 9}, 0.5), v1);  // a tie: the earlier guide
    EXPECT_EQ(Guides().FindNearestGuide({1.25, 2.125}, 0.5), h);
    // The 45 degree guide runs straight through this point, so a null result also proves that
    // angled guides are passed over.
    EXPECT_EQ(Guides().FindNearestGuide({5, 5}, 0.5), nullptr);
    // x comes from v2 and y from h, two different guides. Snapping both coordinates is reported as
    // 4, not as the sum of 1 and 2.
    EXPECT_EQ(Guides().SnapToGuides({1.375, 2.25}, 0.5, out), 4);
    EXPECT_EQ(out, gePoint2(1.5, 2.0));

    // The job hits them at the pick distance (0.4 here), only while shown.
    EXPECT_EQ(doc.HitTestGuideLine(&view, {1.875, 5}), v2);
    EXPECT_EQ(doc.HitTestGuideLine(&view, {1.95, 5}), nullptr);
    Guides().SetGuidesShown(false);
    EXPECT_EQ(doc.HitTestGuideLine(&view, {1.875, 5}), nullptr);
}

TEST_F(GuideTest, GuidesDrawDottedGreyAcrossTheViewWhenShown)
{
    Add(5, 0, 90);
    Add(0, 3, 0);
    Add(50, 0, 90);  // out of sight
    Add(1, 1, 30);   // angled: not drawn
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    view.SelectPen(0x0000FF, false);
    // Selecting the pen may itself be recorded, so the canvas is emptied to leave only what Draw
    // does.
    canvas.Clear();
    Guides().Draw(&view);
    std::vector<std::vector<vcPixel>> lines;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::lines) {
            EXPECT_EQ(op.colour, vcGuideLineManager::guideColour);
            EXPECT_TRUE(op.dotted);
            lines.push_back(op.points);
        }
    // Pixel y is 299 less ten times world y, so y = 3 lands on 269 and the vertical guide runs
    // from 299 to -1. The guide at x = 50 would fall on pixel 500, past the 400 pixel width.
    EXPECT_EQ(lines, (std::vector<std::vector<vcPixel>>{{{50, 299}, {50, -1}}, {{0, 269}, {400, 269}}}));
    EXPECT_EQ(view.GetPenColour(), 0x0000FFu);  // put back
    EXPECT_FALSE(view.IsPenDotted());

    Guides().SetGuidesShown(false);
    canvas.Clear();
    Guides().Draw(&view);
    EXPECT_TRUE(canvas.ops.empty());
    // The canvas is a local and dies before the fixture's view, so the view must let go of it
    // first.
    view.SetCanvas(nullptr);
}

TEST_F(GuideTest, GuideListsStoreAndReadBackWithLocksAndIds)
{
    vcGuideLine* a = Add(1.5, 2.5, 90);
    a->SetLocked(true);
    Add(0, -4, 0);
    Guides().SetGuidesShown(false);
    const Bytes bytes = Store([&](CArchive& ar) { Guides().Serialize(ar); });
    // version, shown, count, then the first guide's class record and data.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), Cat({Le32(1), Bytes{0}, Le32(2)}));

    vcGuideLineManager read;
    Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetCount(), 2);
    const vcGuideLine* first = read.GetGuides().front();
    EXPECT_EQ(first->GetPosition(), gePoint2(1.5, 2.5));
    EXPECT_EQ(first->GetType(), vcGuideLine::vertical);
    EXPECT_TRUE(first->IsLocked());
    EXPECT_TRUE(first->GetId() == a->GetId());
    EXPECT_FALSE(read.AreGuidesShown());
    // Storing the list just read must give the same bytes, which also covers fields not checked
    // one by one above.
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), bytes);

    // A version-1 guide: no lock, no id (it keeps the one it was made with).
    const Bytes oldGuide = Cat({Le32(1), F64(3), F64(4), F64(1), F64(0), F64(0), Le32(2)});
    vcGuideLine old;
    // Locked beforehand, so the check below shows that reading an old guide clears the lock
    // instead of leaving it alone.
    old.SetLocked(true);
    const UUID made = old.GetId();
    Load(oldGuide, [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_FALSE(old.IsLocked());
    EXPECT_TRUE(old.GetId() == made);
    EXPECT_EQ(old.GetPosition(), gePoint2(3, 4));

    // Newer versions are refused with the class's text.
    vcGuideLine newer;
    try {
        // The 60 zero bytes give the reader data to go on with, so the refusal must come from the
        // version number and not from a short archive.
        Load(Cat({Le32(3), Bytes(60, 0)}), [&](CArchive& ar) { newer.Serialize(ar); });
        ADD_FAILURE() << "a version-3 guide was read";
    } catch (const PersistError& e) {
        EXPECT_STREQ(e.what(), "vcGuideLine::Serialize - wrong version");
    }
    vcGuideLineManager newerList;
    try {
        // Apart from its version number this is a complete, empty list in the layout checked
        // above.
        Load(Cat({Le32(2), Bytes{1}, Le32(0)}), [&](CArchive& ar) { newerList.Serialize(ar); });
        ADD_FAILURE() << "a version-2 list was read";
    } catch (const PersistError& e) {
        EXPECT_STREQ(e.what(), "vcGuideLineManager::Serialize - wrong version");
    }
}

TEST_F(GuideTest, RulerDragsMakeVerticalGuidesFromTheLeftAndHorizontalOnesFromTheTop)
{
    Guides().SetGuidesShown(false);
    // Left ruler, released inside the view: a vertical guide where it was let go.
    view.StartGuideDrag(true, {-5, 100});
    EXPECT_TRUE(Guides().AreGuidesShown());  // hidden guides come on
    EXPECT_EQ(view.captures, 1);
    view.OnMouseMove(MK_LBUTTON, {120, 100});
    // Two overlay items exist only during the drag; the count after the release shows that both
    // are removed.
    EXPECT_EQ(view.GetOverlay().GetCount(), 2u);  // drag line and value label
    view.OnLButtonUp(0, {120, 100});
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    EXPECT_EQ(view.releases, 1);
    ASSERT_EQ(Guides().GetCount(), 1);
    EXPECT_EQ(Guides().GetGuides().back()->GetAngle(), 90.0);
    EXPECT_EQ(Guides().GetGuides().back()->GetPosition().x, 12.0);

    // Top ruler: horizontal.
    view.StartGuideDrag(false, {100, -5});
    view.OnMouseMove(MK_LBUTTON, {100, 50});
    view.OnLButtonUp(0, {100, 50});
    ASSERT_EQ(Guides().GetCount(), 2);
    EXPECT_EQ(Guides().GetGuides().back()->GetAngle(), 0.0);
    EXPECT_EQ(Guides().GetGuides().back()->GetType(), vcGuideLine::horizontal);
    // Pixel 50 is world y (299 - 50) / 10 = 24.9, which the drag rounds to 25.
    EXPECT_DOUBLE_EQ(Guides().GetGuides().back()->GetPosition().y, 25.0);

    // Dropped back onto the ruler: nothing made. A move without the button cancels.
    view.StartGuideDrag(false, {100, -5});
    view.OnMouseMove(MK_LBUTTON, {100, -20});
    view.OnLButtonUp(0, {100, -20});
    view.StartGuideDrag(true, {-5, 100});
    // The point lies inside the view, where a release would have made a guide, so only the missing
    // button flag can explain the cancel.
    view.OnMouseMove(0, {100, 100});
    EXPECT_FALSE(Select().GetGuideDragger().IsBusy());
    EXPECT_EQ(Guides().GetCount(), 2);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);

    // Other tools do not take ruler drags.
    doc.ActivateTool(L"vcDrawRectangleTool");
    view.StartGuideDrag(true, {-5, 100});
    EXPECT_FALSE(Select().GetGuideDragger().IsBusy());
}

TEST_F(GuideTest, DraggedGuidesSnapToRoundValuesUnlessShiftIsHeld)
{
    // 12.37 at 10 px a unit is pixel 123.7: the view gives the world point of pixel 124 = 12.4,
    // so the dragger is driven directly with the world point.
    for (bool shift : {false, true}) {
        vcGuideLine* guide = Add(5, 0, 90);
        const UUID id = guide->GetId();
        HeldKeys keys(shift ? std::vector<int>{VK_SHIFT} : std::vector<int>{});
        vcGuideDragger& dragger = Select().GetGuideDragger();
        dragger.BeginMove(guide, {5, 10}, {50, 200}, &view);
        // BeginMove takes the guide out of the list and End puts the same object back, so pointer
        // and id survive the move.
        EXPECT_EQ(Guides().GetCount(), 0);  // out of the list while it moves
        dragger.Move({12.37, 10}, {124, 200}, &view);
        dragger.End({12.37, 10}, {124, 200}, &view);
        ASSERT_EQ(Guides().GetCount(), 1);
        EXPECT_EQ(Guides().GetGuides().front(), guide);
        EXPECT_TRUE(guide->GetId() == id);
        EXPECT_DOUBLE_EQ(guide->GetPosition().x, shift ? 12.37 : 12.0);
        // Empties the list for the next pass, which expects a count of 0 once its own guide is
        // lifted out.
        Guides().DeleteAll();
    }
    // Snapping of guide drags switched off.
    GetSnapManager().snapGuideDragging = false;
    vcGuideLine* guide = Add(5, 0, 90);
    // The simulated keys went with the loop's scope, so the unrounded 12.37 comes from the setting
    // and not from Shift.
    Select().GetGuideDragger().BeginMove(guide, {5, 10}, {50, 200}, &view);
    Select().GetGuideDragger().Move({12.37, 10}, {124, 200}, &view);
    Select().GetGuideDragger().End({12.37, 10}, {124, 200}, &view);
    EXPECT_DOUBLE_EQ(guide->GetPosition().x, 12.37);
}

TEST_F(GuideTest, CtrlDragCopiesTheGuideAndLabelsTheOffset)
{
    vcGuideLine* guide = Add(0, 10, 0);
    const vcPixel press = view.WorldToClient({3, 10});
    HeldKeys ctrl({VK_CONTROL});
    vcGuideDragger& dragger = Select().GetGuideDragger();
    dragger.BeginMove(guide, {3, 10}, press, &view);
    // Ctrl is read when the drag begins, before any move.
    EXPECT_TRUE(dragger.IsCopy());
    EXPECT_EQ(Guides().GetCount(), 1);  // the original stays
    dragger.Move({3, 15.02}, {press.x, press.y - 50}, &view);
    // 15.02 is rounded to 15 first and the start at 10 then taken off, so the label reads +5 and
    // not +5.02.
    EXPECT_EQ(dragger.GetValueText(), std::wstring(L"+") + utFormatLength(5.0));
    EXPECT_TRUE(dragger.IsValueLabelShown());
    dragger.End({3, 15.02}, {press.x, press.y - 50}, &view);
    ASSERT_EQ(Guides().GetCount(), 2);
    EXPECT_EQ(Guides().GetGuides().front(), guide);
    EXPECT_EQ(guide->GetPosition().y, 10.0);
    EXPECT_DOUBLE_EQ(Guides().GetGuides().back()->GetPosition().y, 15.0);
    EXPECT_FALSE(Guides().GetGuides().back()->GetId() == guide->GetId());
    EXPECT_FALSE(dragger.IsValueLabelShown());

    // Without Ctrl the label shows the coordinate itself.
    vcSetKeyStateSource({});
    dragger.BeginMove(guide, {3, 10}, press, &view);
    dragger.Move({3, 7}, {press.x, press.y + 30}, &view);
    EXPECT_EQ(dragger.GetValueText(), utFormatLength(7.0));
    // The plain move has lifted the guide out of the list; cancelling puts it back before the test
    // ends.
    dragger.Cancel(&view);
}

TEST_F(GuideTest, ClicksCancelsAndLostCapturesLeaveTheGuideWhereItWas)
{
    Add(9, 0, 90);
    vcGuideLine* guide = Add(5, 0, 90);
    Add(0, 3, 0);
    const UUID id = guide->GetId();
    // The guide sits between two others, so putting it back at either end of the list would show
    // up in its index.
    auto inPlace = [&] {
        ASSERT_EQ(Guides().GetCount(), 3);
        EXPECT_EQ(Guides().IndexOf(guide), 1);
        EXPECT_EQ(guide->GetPosition(), gePoint2(5, 0));
        EXPECT_TRUE(Guides().FindGuide(id) == guide);
        EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    };

    // A click that moves one pixel across the guide.
    DragGuide(guide, {50, 100}, {{51, 140}});
    // Only movement across the guide counts: the pointer went 40 pixels along this vertical guide
    // but just one pixel sideways, which is still a click.
    inPlace();

    // A lost capture halfway.
    Select().GetGuideDragger().BeginMove(guide, {5, 20}, {50, 100}, &view);
    Select().CaptureMouse(&view);
    view.OnMouseMove(MK_LBUTTON, {150, 100});
    EXPECT_EQ(Guides().GetCount(), 2);
    view.OnCaptureLost();
    EXPECT_FALSE(Select().GetGuideDragger().IsBusy());
    EXPECT_FALSE(Select().IsMouseCaptured());
    inPlace();

    // The select tool's own cancel.
    Select().GetGuideDragger().BeginMove(guide, {5, 20}, {50, 100}, &view);
    // Moves the guide well away first, so that Cancel has a real change to undo.
    Select().GetGuideDragger().Move({20, 20}, {200, 100}, &view);
    Select().GetGuideDragger().Cancel(&view);
    inPlace();

    // A locked guide does not move.
    guide->SetLocked(true);
    Select().GetGuideDragger().BeginMove(guide, {5, 20}, {50, 100}, &view);
    EXPECT_FALSE(Select().GetGuideDragger().IsBusy());
    inPlace();
    guide->SetLocked(false);

    // A real move keeps the place and the id; one dropped off the view deletes the guide.
    DragGuide(guide, {50, 100}, {{150, 100}});
    // The guide keeps its index although it now lies beyond the one at x = 9; the list is not
    // sorted by position.
    EXPECT_EQ(Guides().IndexOf(guide), 1);
    EXPECT_DOUBLE_EQ(guide->GetPosition().x, 15.0);
    DragGuide(guide, {150, 100}, {{450, 100}});
    EXPECT_EQ(Guides().GetCount(), 2);
    // Looked up by id, because the guide has been deleted and its pointer must not be followed any
    // more.
    EXPECT_EQ(Guides().FindGuide(id), nullptr);
}

}  // namespace vcGuideLine_test
