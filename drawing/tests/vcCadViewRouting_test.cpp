// Zooming, panning, scrolling, sizing, the background and the routing of events to the current tool,
// through a view whose window services only record what they were asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "drawing/tests/TestDrawingHost.h"
#include "drawing/tests/ViewFixtures.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcGuideLineManager.h"
#include "platform/vcKeyState.h"
#include "drawing/vcArcTool.h"
#include "drawing/vcBitmapSelectTool.h"
#include "drawing/vcDrawCircleTool.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcDrawPolylineTool.h"
#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcMeasureTool.h"
#include "drawing/vcPanTool.h"
#include "drawing/vcToolpathTabTool.h"
#include "drawing/vcTxtEntryTool.h"
#include "drawing/vcZoomTool.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/geMatrix3.h"
#include "platform/tests/ArchiveBytes.h"
#include "tools/mcMachineProperties.h"

namespace vcCadViewRouting_test {

using Op = vcRecordingCanvas::Op;

namespace {

// Each test starts with a 400 x 400 pixel view on a document whose material is 100 x 50, at ten
// pixels a unit from world (0, 0). Pixel rows count down from the top, so a world y lands on row
// 399 - (y - origin.y) * scale; the expected rows below follow from that.
class ViewCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT here ends SetUp at once, so no test body runs against a material that was not
        // defined.
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
        view.SetDocument(&doc);
        // The tool is made here and handed to the document's tool list; the fixture keeps a plain
        // pointer to read the recorded events and does not delete it.
        doc.GetToolList().AddTool(tool = new RecordingTool(L"RecordingTool", &doc));
        doc.ActivateTool(L"RecordingTool");
        // The size is set directly and not through OnSize, which would zoom to the material on the
        // first size and spoil the scale of 10 the tests count on. Reset then clears what the
        // setup recorded, so counts start at zero.
        view.SetClientSize(400, 400);
        view.Reset();
    }
    // The material block is reached through a global function and outlives the fixture, so it is
    // cleared to keep this box out of the next test.
    void TearDown() override { GetJobMaterialBlock().ClearBox(); }

    // The document is declared before the view, so the view is destroyed first, while the document
    // it points to still exists.
    TestDrawingHost doc;
    RecordingView view;
    RecordingTool* tool = nullptr;
};

}  // namespace

TEST_F(ViewCoreTest, ZoomToBoxFitsTheLongerSideWithTheMargin)
{
    // The margin is a share of the box's size, split between both sides: 100 * 1.05 = 105 units
    // across 400 pixels. The window is square, so 105 units show in height too, centred on (50,
    // 25): the origin is 50 - 52.5 = -2.5 and 25 - 52.5 = -27.5.
    view.ZoomToBox(geBox2({0, 0}, {100, 50}), 0.05, true);
    EXPECT_NEAR(view.GetOrigin().x, -2.5, 1e-12);
    EXPECT_NEAR(view.GetOrigin().y, -27.5, 1e-12);
    EXPECT_NEAR(view.GetScale(), 400.0 / 105.0, 1e-12);
    EXPECT_NEAR(view.GetScale(), 3.809524, 1e-6);
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_EQ(view.GetVisibleBox(), geBox2({-2.5, -27.5}, {102.5, 77.5}));

    // A line of no height fits its width, centred on it.
    view.ZoomToBox(geBox2({10, 5}, {30, 5}), 0.0, false);
    // The width of 20 alone sets the scale, 400 / 20 = 20. The 20 units visible in height are
    // centred on y = 5, which puts the origin at -5.
    EXPECT_NEAR(view.GetScale(), 20.0, 1e-12);
    EXPECT_NEAR(view.GetOrigin().x, 10.0, 1e-12);
    EXPECT_NEAR(view.GetOrigin().y, -5.0, 1e-12);
    EXPECT_EQ(view.invalidations, 1);  // no redraw asked

    // A point, an empty box or a view without size change nothing.
    const double scale = view.GetScale();
    // Neither box has a length to divide the 400 pixels by, so scale and redraw count must stay as
    // they were. The unsized view lacks the pixels instead and keeps its starting scale of 10.
    view.ZoomToBox(geBox2({1, 1}, {1, 1}), 0.05, true);
    view.ZoomToBox(geBox2(), 0.05, true);
    RecordingView unsized;
    unsized.ZoomToBox(geBox2({0, 0}, {10, 10}), 0.05, true);
    EXPECT_EQ(view.GetScale(), scale);
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_EQ(unsized.GetScale(), 10.0);
}

TEST_F(ViewCoreTest, ZoomStepsStopAtTheLimitsAndKeepThePointUnderTheCursor)
{
    for (int direction : {1, -1}) {
        view.SetScale(10.0);
        view.SetOrigin({-3.0, 7.0});
        const vcPixel cursor{123, 77};
        const gePoint2 fixed = view.ClientToWorld(cursor);
        // One step multiplies or divides the scale by 1.25. From 10 the upper limit is reached
        // after 42 steps and the lower after 62, so a hundred run well into both, and the point
        // under the cursor must hold there as well.
        for (int i = 0; i < 100; ++i) {
            view.ZoomAtPoint(cursor.x, cursor.y, direction);
            const gePoint2 now = view.ClientToWorld(cursor);
            // The tolerance grows with the coordinate but never drops below 1e-9, so a fixed point
            // near zero does not ask for an exact match.
            ASSERT_NEAR(now.x, fixed.x, 1e-9 * std::max(1.0, std::abs(fixed.x))) << i;
            ASSERT_NEAR(now.y, fixed.y, 1e-9 * std::max(1.0, std::abs(fixed.y))) << i;
        }
        EXPECT_EQ(view.GetScale(), direction > 0 ? 100000.0 : 0.00001);
    }
    // The zoom tool's double steps.
    view.SetScale(10.0);
    // A direction of 2 is not two single steps, which would give 15.625: it multiplies by 2.5, and
    // -2 divides by the same, so the pair returns to 10.
    view.ZoomAtPoint(0, 0, 2);
    EXPECT_DOUBLE_EQ(view.GetScale(), 25.0);
    view.ZoomAtPoint(0, 0, -2);
    EXPECT_DOUBLE_EQ(view.GetScale(), 10.0);
}

TEST_F(ViewCoreTest, TheWheelZoomsOneStepPerMessageAndNotWithAButtonHeld)
{
    // Only the sign of the delta counts: 240 zooms no further than 120, and 0 counts as a step in.
    // A scale of 10 in the table means that the message must change nothing.
    struct Case {
        unsigned flags;
        int delta;
        double scale;
    } cases[] = {
        {0, 120, 12.5}, {0, 240, 12.5}, {0, 0, 12.5}, {0, -120, 8.0}, {0, -960, 8.0},
        {MK_LBUTTON, 120, 10.0}, {MK_RBUTTON, -120, 10.0}, {MK_MBUTTON, 120, 10.0}, {MK_SHIFT, 120, 12.5},
    };
    for (const Case& c : cases) {
        view.SetScale(10.0);
        view.SetOrigin({0, 0});
        view.Reset();
        const gePoint2 under = view.ClientToWorld({200, 100});
        // The message is reported as handled even when a held button stops the zoom.
        EXPECT_TRUE(view.OnMouseWheel(c.flags, c.delta, {200, 100}));
        EXPECT_DOUBLE_EQ(view.GetScale(), c.scale) << c.flags << " " << c.delta;
        EXPECT_EQ(view.invalidations, c.scale == 10.0 ? 0 : 1);
        EXPECT_NEAR(view.ClientToWorld({200, 100}).x, under.x, 1e-12);
    }
}

TEST_F(ViewCoreTest, ShortPansScrollThePixelsAndLongOnesRepaintEverything)
{
    // Below one pixel, or with an unset point: nothing.
    EXPECT_FALSE(view.Pan({0, 0}, {0.09, 0}));
    EXPECT_FALSE(view.Pan({0, 0}, gePoint2()));
    EXPECT_EQ(view.GetOrigin(), gePoint2(0, 0));
    EXPECT_EQ(view.invalidations + view.rectInvalidations.size() + view.scrolls.size(), 0u);

    // 5 pixels right and 3 down: the pixels follow, the left and top strips are repainted.
    EXPECT_TRUE(view.Pan({0, 0}, {0.5, -0.3}));
    EXPECT_NEAR(view.GetOrigin().x, -0.5, 1e-12);
    EXPECT_NEAR(view.GetOrigin().y, 0.3, 1e-12);
    ASSERT_EQ(view.scrolls.size(), 1u);
    EXPECT_EQ(view.scrolls[0], (vcPixel{5, 3}));
    ASSERT_EQ(view.rectInvalidations.size(), 2u);
    // Each strip is two pixels wider than the shift: 5 + 2 = 7 columns and 3 + 2 = 5 rows.
    EXPECT_EQ(view.rectInvalidations[0], (vcPixelRect{0, 0, 7, 400}));
    EXPECT_EQ(view.rectInvalidations[1], (vcPixelRect{0, 0, 400, 5}));
    EXPECT_EQ(view.invalidations, 0);
    EXPECT_EQ(view.updates, 1);

    // Left and up: the right and bottom strips.
    view.Reset();
    EXPECT_TRUE(view.Pan({0, 0}, {-1.04, 0.96}));
    // The shift is rounded to whole pixels: -10.4 and -9.6 both become -10. The strips then begin
    // at 400 - 10 - 2 = 388.
    ASSERT_EQ(view.scrolls.size(), 1u);
    EXPECT_EQ(view.scrolls[0], (vcPixel{-10, -10}));
    ASSERT_EQ(view.rectInvalidations.size(), 2u);
    EXPECT_EQ(view.rectInvalidations[0], (vcPixelRect{388, 0, 400, 400}));
    EXPECT_EQ(view.rectInvalidations[1], (vcPixelRect{0, 388, 400, 400}));

    // A third of the window repaints the whole of it.
    view.Reset();
    // 40 / 3 units are 133.3 pixels, a third of the 400, and from there on no pixels are scrolled.
    EXPECT_TRUE(view.Pan({0, 0}, {40.0 / 3.0, 0}));
    EXPECT_TRUE(view.scrolls.empty());
    EXPECT_EQ(view.invalidations, 1);
}

TEST_F(ViewCoreTest, ToolsGetEveryMouseAndKeyEventWithPixelAndWorldPoint)
{
    view.OnLButtonDown(MK_LBUTTON | MK_SHIFT, {10, 20});
    view.OnMouseMove(MK_LBUTTON, {11, 21});
    view.OnLButtonUp(MK_CONTROL, {12, 22});
    view.OnLButtonDblClk(MK_LBUTTON, {13, 23});
    view.OnRButtonDown(MK_RBUTTON, {14, 24});
    view.OnRButtonUp(0, {15, 25});
    // A key message carries no position, so the view asks for the cursor. It is set to (16, 26) to
    // continue the series, which lets one formula, (10 + i, 20 + i), check all seven events.
    view.cursor = {16, 26};
    view.OnKeyDown(VK_LEFT, 2, 0);
    const char* kinds[] = {"ldown", "move", "lup", "dblclk", "rdown", "rup", "key"};
    const unsigned flags[] = {MK_LBUTTON | MK_SHIFT, MK_LBUTTON, MK_CONTROL, MK_LBUTTON, MK_RBUTTON, 0, 0};
    ASSERT_EQ(tool->events.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const RecordingTool::Event& e = tool->events[i];
        EXPECT_EQ(e.kind, kinds[i]);
        EXPECT_EQ(e.flags, flags[i]) << kinds[i];
        EXPECT_EQ(e.pixel, (vcPixel{10 + int(i), 20 + int(i)}));
        EXPECT_EQ(e.point, view.ClientToWorld(e.pixel));
    }
    EXPECT_EQ(tool->events[6].key, VK_LEFT);
    EXPECT_EQ(tool->events[6].repeat, 2);

    // A key with the cursor outside the client area: the point is unset.
    for (vcPixel outside : {vcPixel{-1, 5}, vcPixel{400, 5}, vcPixel{5, 400}}) {
        // Columns and rows run from 0 to 399, so 400 is the first one outside. The tool still gets
        // the raw pixel; only the world point is unset.
        view.cursor = outside;
        view.OnKeyDown('A', 1, 0);
        EXPECT_EQ(tool->events.back().pixel, outside);
        EXPECT_TRUE(tool->events.back().point.IsUnset());
    }

    // Without a document nothing goes anywhere.
    tool->events.clear();
    // Taking the document away undoes the link on both sides: the document forgets its view too.
    view.SetDocument(nullptr);
    EXPECT_EQ(doc.GetView(), nullptr);
    view.OnLButtonDown(MK_LBUTTON, {1, 1});
    view.OnMouseMove(0, {1, 1});
    view.OnKeyDown('A', 1, 0);
    EXPECT_TRUE(tool->events.empty());
}

TEST_F(ViewCoreTest, ShiftRightDragZoomsInSixPixelSteps)
{
    view.OnRButtonDown(MK_RBUTTON | MK_SHIFT, {200, 200});
    EXPECT_TRUE(view.IsZoomDragging());
    EXPECT_EQ(view.captures, 1);
    // The drag measures from the height of the last step, not of the last move. Were this move to
    // 195 to shift the start, the move to 194 would count one pixel and not zoom.
    view.OnMouseMove(MK_RBUTTON, {200, 195});  // 5 px: nothing
    view.OnLButtonDown(MK_LBUTTON, {200, 195});  // the left button is ignored meanwhile
    EXPECT_DOUBLE_EQ(view.GetScale(), 10.0);
    const gePoint2 under = view.ClientToWorld({180, 194});
    view.OnMouseMove(MK_RBUTTON, {180, 194});  // 6 px up: one step in about the cursor
    EXPECT_DOUBLE_EQ(view.GetScale(), 12.5);
    EXPECT_NEAR(view.ClientToWorld({180, 194}).x, under.x, 1e-12);
    // This second step in gives 15.625. The move after it covers 12 pixels, twice the threshold,
    // yet makes a single step out, back to 12.5: a move makes at most one step.
    view.OnMouseMove(MK_RBUTTON, {180, 188});
    view.OnMouseMove(MK_RBUTTON, {180, 200});  // 12 px down: one step out
    EXPECT_DOUBLE_EQ(view.GetScale(), 12.5);
    view.OnRButtonUp(0, {180, 200});
    EXPECT_FALSE(view.IsZoomDragging());
    EXPECT_EQ(view.releases, 1);
    // The whole drag belongs to the view: neither its own messages nor the left press in between
    // reached the tool.
    EXPECT_TRUE(tool->events.empty());
}

TEST_F(ViewCoreTest, PanDragsFollowTheCursorAndEndOnTheirOwnButton)
{
    // Ctrl + right button.
    view.OnRButtonDown(MK_RBUTTON | MK_CONTROL, {100, 100});
    EXPECT_TRUE(view.IsPanning());
    view.OnMouseMove(MK_RBUTTON, {110, 100});
    view.OnMouseMove(MK_RBUTTON, {120, 90});
    // The drawing follows the cursor 20 pixels right and 10 up, so the origin goes the other way
    // in x, by -2, and down by 1 in y.
    EXPECT_NEAR(view.GetOrigin().x, -2.0, 1e-12);
    EXPECT_NEAR(view.GetOrigin().y, -1.0, 1e-12);
    view.OnLButtonUp(0, {120, 90});
    view.OnMButtonUp(0, {120, 90});
    EXPECT_TRUE(view.IsPanning());
    view.OnRButtonUp(0, {120, 90});
    EXPECT_FALSE(view.IsPanning());
    EXPECT_EQ(view.releases, 1);

    // Middle button: the right button's release does not end it.
    view.OnMButtonDown(MK_MBUTTON, {100, 100});
    view.OnRButtonUp(0, {100, 100});
    EXPECT_TRUE(view.IsPanning());
    view.OnMButtonUp(0, {100, 100});
    EXPECT_FALSE(view.IsPanning());

    // Not while some window holds the mouse.
    view.captureHeld = true;
    // The press is swallowed even though no pan starts: the tool has been told nothing by the end
    // of the test.
    view.OnMButtonDown(MK_MBUTTON, {100, 100});
    EXPECT_FALSE(view.IsPanning());
    EXPECT_TRUE(tool->events.empty());
}

TEST_F(ViewCoreTest, ALostCaptureEndsTheDragAsAReleaseWould)
{
    // Losing the capture must clear the pan and the zoom drag alike, or later moves without a
    // button would go on changing the view.
    view.OnMButtonDown(MK_MBUTTON, {100, 100});
    view.OnCaptureLost();
    EXPECT_FALSE(view.IsPanning());
    view.OnRButtonDown(MK_RBUTTON | MK_SHIFT, {100, 100});
    view.OnCaptureLost();
    EXPECT_FALSE(view.IsZoomDragging());

    // A tool's drag: the tool gets a release at the last cursor position and lets go.
    view.OnLButtonDown(MK_LBUTTON, {50, 60});
    // The recording tool is made to take the mouse by hand, as a dragging tool would. The release
    // must carry (70, 80) from the move after it and not the (50, 60) of the press.
    tool->CaptureMouse(&view);
    view.OnMouseMove(MK_LBUTTON, {70, 80});
    view.OnCaptureLost();
    ASSERT_EQ(tool->events.back().kind, "lup");
    EXPECT_EQ(tool->events.back().pixel, (vcPixel{70, 80}));
    EXPECT_FALSE(tool->IsMouseCaptured());
    const size_t count = tool->events.size();
    view.OnCaptureLost();  // nothing held: nothing told
    EXPECT_EQ(tool->events.size(), count);
}

TEST_F(ViewCoreTest, ScrollBarsRangeOverTheMaterialAndItsOwnSizeAround)
{
    // Material 0..100 x 0..50, no machine: the bars range over -100..200 and -50..100.
    view.ZoomToBox(geBox2({0, 0}, {100, 50}), 0.0, true);  // visible -0..100 x -25..75
    ASSERT_EQ(view.bars.size(), 2u);
    // Bars run from 0 to 1000. Across, 100 of 300 units show: a page of 333. The visible middle
    // lies at 500, and the thumb starts half a page before it, halved in whole numbers: 500 - 166
    // = 334. In height 100 of 150 units show, hence 666 and 500 - 333 = 167.
    EXPECT_EQ(view.bars[0].page, 333);
    EXPECT_EQ(view.bars[0].pos, 500 - 166);
    EXPECT_EQ(view.bars[1].page, 666);
    EXPECT_EQ(view.bars[1].pos, 500 - 333);

    // A visible interval wholly outside the range: a full-size thumb.
    int page = 0;
    view.bars.clear();
    // The page size comes back through the last argument; 1000 is the whole bar.
    view.UpdateScrollBar(false, 0, 100, 200, 300, page);
    EXPECT_EQ(page, 1000);
    EXPECT_EQ(view.bars.back().pos, 0);
    view.UpdateScrollBar(false, 0, 0, 0, 0, page);  // empty range: nothing set
    EXPECT_EQ(view.bars.size(), 1u);
}

TEST_F(ViewCoreTest, ScrollStepsStopAtTheEndsOfTheRange)
{
    // The interval is 100 long in a range of 0 to 1000, so its start may lie between 0 and 900. A
    // line is a twentieth of the interval and a page half of it, cut short at the ends: line down
    // from 898 moves 2. From outside, a line step goes to the nearest end: -30 moves 30.
    struct Case {
        int code;
        unsigned thumb;
        double vlo;
        double expected;
    } cases[] = {
        {vcCadView::lineUp, 0, 50, -5},       {vcCadView::lineDown, 0, 50, 5},
        {vcCadView::pageUp, 0, 50, -50},      {vcCadView::pageDown, 0, 50, 50},
        {vcCadView::lineUp, 0, 2, -2},        {vcCadView::lineDown, 0, 898, 2},
        {vcCadView::lineUp, 0, -30, 30},      {vcCadView::lineDown, 0, 950, -50},  // back to the end
        {vcCadView::pageDown, 0, 850, 50},    {vcCadView::thumbTrack, 450, 0, 450},
        {vcCadView::thumbPosition, 0, 50, -50}, {vcCadView::endScroll, 0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vcCadView::ScrollDelta(c.code, c.thumb, c.vlo, 100, 0, 1000, 100), c.expected)
            << c.code << " at " << c.vlo;

    view.ZoomToBox(geBox2({0, 0}, {100, 50}), 0.0, true);
    const gePoint2 origin = view.GetOrigin();
    view.OnHScroll(vcCadView::lineDown, 0);
    EXPECT_NEAR(view.GetOrigin().x, origin.x + 5.0, 1e-12);
    view.OnVScroll(vcCadView::lineDown, 0);  // down the screen is down the y axis
    EXPECT_NEAR(view.GetOrigin().y, origin.y - 5.0, 1e-12);
    // A page would be 50 units up from -30, to 20, showing up to y = 120. The range ends at 100,
    // so the origin stops at 0, which is 25 above where it began.
    view.OnVScroll(vcCadView::pageUp, 0);
    EXPECT_NEAR(view.GetOrigin().y, origin.y + 25.0, 1e-12);  // stopped at the range's top
}

TEST_F(ViewCoreTest, TheFirstSizeZoomsToTheMaterialAndSizesLikeTheMainWindowAreRefused)
{
    RecordingView fresh;
    fresh.SetDocument(&doc);
    fresh.state.mainWidth = 1200;
    fresh.state.mainHeight = 800;
    fresh.OnSize(1200, 500);  // as wide as the restored main window: refused
    EXPECT_EQ(fresh.GetClientWidth(), 0);
    // The refused size did not use up the first zoom, so this one still fits the material with its
    // margin.
    fresh.OnSize(400, 400);
    EXPECT_EQ(fresh.GetClientWidth(), 400);
    EXPECT_NEAR(fresh.GetScale(), 400.0 / 105.0, 1e-12);
    fresh.SetScale(1.0);
    fresh.OnSize(300, 400);  // later sizes keep the zoom
    EXPECT_EQ(fresh.GetScale(), 1.0);
    EXPECT_EQ(fresh.GetVisibleBox().GetWidth(), 300.0);

    // The request for a zoom must outlast the size refused while hidden: it is met, and cleared,
    // only by the size that is taken at the end.
    fresh.zoomOnNextSize = true;
    fresh.state.visible = false;  // a hidden active view keeps its size
    fresh.OnSize(200, 200);
    EXPECT_EQ(fresh.GetClientWidth(), 300);
    fresh.state.visible = true;
    fresh.state.mainMaximized = true;
    fresh.OnSize(1200, 800);  // a maximized main window lets any size through
    EXPECT_EQ(fresh.GetClientWidth(), 1200);
    EXPECT_FALSE(fresh.zoomOnNextSize);
    EXPECT_NEAR(fresh.GetScale(), 1200.0 / 105.0, 1e-12);
}

TEST_F(ViewCoreTest, BackgroundIsGreySurroundBedMaterialEdgesAndShadow)
{
    // Material 0..100 x 0..50 at 2 px a unit from (-10, -10): columns 20..220, rows 379 up to 279.
    view.SetScale(2.0);
    view.SetOrigin({-10, -10});
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    canvas.Clear();
    view.DrawMaterialBackground(nullptr);
    auto fills = [&] {
        std::vector<std::pair<vcPixelRect, uint32_t>> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::fill)
                out.push_back({op.rect, op.colour});
        return out;
    };
    // Lines are picked by colour because edges, frame and shadow all come as the same kind of
    // drawing.
    auto lines = [&](uint32_t colour) {
        std::vector<std::vector<vcPixel>> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::lines && op.colour == colour)
                out.push_back(op.points);
        return out;
    };
    const uint32_t grey = vcCadView::surroundColour;
    // Right and bottom are exclusive, so the material covers columns 20 to 220. The grey strips
    // reach one pixel into it on each side, which is why the material has to be filled last.
    EXPECT_EQ(fills(), (std::vector<std::pair<vcPixelRect, uint32_t>>{
                           {{0, 0, 21, 400}, grey},
                           {{220, 0, 400, 400}, grey},
                           {{0, 0, 400, 280}, grey},
                           {{0, 379, 400, 400}, grey},
                           {{20, 279, 221, 380}, 0xFFFFFFu},
                       }));
    EXPECT_EQ(lines(0).size(), 8u);  // the material's edges and the frame's
    EXPECT_EQ(lines(vcCadView::shadowColour).size(), 4u);

    // A machine bed shown around it: bed colour around the material, no shadow when switched off.
    mcMachineProperties machine(L"Bed", 200, 100, true, 0x00AA00);
    // The offset puts the bed's corner at (-20, -10). At this scale it spans columns -20 to 380
    // and rows 399 up to 199, so it runs past the left edge and no grey strip is needed there.
    machine.SetOriginOffset(20, 10);
    machine.SetBedDisplayFlag(false);
    canvas.Clear();
    view.DrawMaterialBackground(&machine);  // bed -20..180 x -10..90: clipped at the left
    auto f = fills();
    ASSERT_EQ(f.size(), 8u);  // grey right, above and below; bed on four sides; material
    EXPECT_EQ(f[0], (std::pair<vcPixelRect, uint32_t>{{380, 0, 400, 400}, grey}));
    EXPECT_EQ(f[3], (std::pair<vcPixelRect, uint32_t>{{0, 199, 20, 400}, 0x00AA00u}));
    EXPECT_EQ(f.back(), (std::pair<vcPixelRect, uint32_t>{{20, 279, 221, 380}, 0xFFFFFFu}));
    EXPECT_TRUE(lines(vcCadView::shadowColour).empty());

    // A frame out of sight: grey all over.
    view.SetOrigin({1000, 1000});
    canvas.Clear();
    view.DrawMaterialBackground(nullptr);
    EXPECT_EQ(fills(), (std::vector<std::pair<vcPixelRect, uint32_t>>{{{0, 0, 400, 400}, grey}}));
    // The canvas is local and the view outlives it, so the view must let go of its pointer before
    // the test returns.
    view.SetCanvas(nullptr);
}

TEST_F(ViewCoreTest, PaintingDrawsBackgroundAxesThenTheDrawing)
{
    view.SetOrigin({-10, -10});
    vcRecordingCanvas canvas;
    view.OnDraw(canvas);
    EXPECT_EQ(view.GetDrawingCanvas(), nullptr);
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_EQ(canvas.ops[0].kind, Op::pen);  // the cached pen, forced
    std::vector<std::vector<vcPixel>> axes;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::lines && op.colour == vcCadView::axesColour)
            axes.push_back(op.points);
    // World zero lies at column 100 and row 299, and each axis crosses the whole window.
    EXPECT_EQ(axes, (std::vector<std::vector<vcPixel>>{{{0, 299}, {400, 299}}, {{100, 0}, {100, 400}}}));
    EXPECT_EQ(tool->draws, 2);  // the tool's hooks before and after the layers

    view.showAxes = false;
    view.showMaterialBackground = false;
    canvas.Clear();
    view.OnDraw(canvas);
    EXPECT_EQ(canvas.Count(Op::fill), 0u);
    // Without a document not even the forced pen is drawn.
    view.SetDocument(nullptr);
    canvas.Clear();
    view.OnDraw(canvas);
    EXPECT_TRUE(canvas.ops.empty());
}

TEST_F(ViewCoreTest, ViewCommandsSwitchToolsAndZoom)
{
    EXPECT_FALSE(view.OnCommand(12345));
    EXPECT_TRUE(view.OnCommand(vcCadView::cmdSelectTool));
    EXPECT_TRUE(doc.IsSelectToolActive());
    EXPECT_TRUE(view.OnCommand(vcCadView::cmdNodeEditTool));
    EXPECT_TRUE(doc.IsHandleEditToolActive());
    // The toggle leaves node editing for the select tool in mode 0, and the next one goes back.
    // The mode starts at -1 to show that the query really fills it in.
    view.OnCommand(vcCadView::cmdToggleNodeEditing);
    int mode = -1;
    EXPECT_TRUE(doc.IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 0);
    view.OnCommand(vcCadView::cmdToggleNodeEditing);
    EXPECT_TRUE(doc.IsHandleEditToolActive());

    view.OnCommand(vcCadView::cmdZoomToExtents);
    EXPECT_NEAR(view.GetScale(), 400.0 / 105.0, 1e-12);
    // The scale is moved away first, or the next check would pass on what the previous command
    // left.
    view.SetScale(1.0);
    view.OnCommand(vcCadView::cmdZoomToExtentsMaximized);
    EXPECT_NEAR(view.GetScale(), 400.0 / 105.0, 1e-12);

    mcMachineProperties machine(L"Bed", 400, 200, true, 0);
    // The view only points at this local machine. With a width of 400 and the usual margin, 420
    // units fill the window.
    view.machine = &machine;
    view.OnCommand(vcCadView::cmdZoomToMachineBed);
    EXPECT_NEAR(view.GetScale(), 400.0 / 420.0, 1e-12);
    view.machine = nullptr;
    view.SetScale(1.0);
    view.OnCommand(vcCadView::cmdZoomToMachineBed);  // no machine: nothing
    EXPECT_EQ(view.GetScale(), 1.0);
}

TEST_F(ViewCoreTest, RedrawingAWorldBoxInvalidatesItsPixelsWithinTheClientArea)
{
    view.SetOrigin({-10, -10});  // world (0, 0) at pixel (100, 299)
    view.RedrawWorldBox(geBox2({0, 0}, {2, 1}), 3);
    ASSERT_EQ(view.rectInvalidations.size(), 1u);
    // The box covers columns 100 to 120 and rows 289 to 299. Three pixels more on each side, and
    // one for the exclusive right and bottom, give 97, 286, 124 and 303.
    EXPECT_EQ(view.rectInvalidations[0], (vcPixelRect{97, 286, 124, 303}));
    view.RedrawWorldBox(geBox2({-20, -20}, {0, 0}), 0);  // clipped to the client area
    EXPECT_EQ(view.rectInvalidations.back(), (vcPixelRect{0, 299, 101, 400}));
    view.RedrawWorldBox(geBox2({500, 500}, {600, 600}), 2);  // out of sight
    view.RedrawWorldBox(geBox2(), 2);
    EXPECT_EQ(view.rectInvalidations.size(), 2u);
}

TEST_F(ViewCoreTest, TheRulerCornerShowsAndHidesTheGuides)
{
    vcGuideLineManager& guides = *doc.GetGuideLineManager();
    view.ToggleGuides();  // no guides: nothing to switch
    EXPECT_TRUE(guides.AreGuidesShown());
    EXPECT_EQ(view.invalidations, 0);
    // With a guide present the same call hides the guides and asks for a redraw, one for each of
    // the two toggles that follow.
    guides.AddGuide(new vcGuideLine(1, 1, 90));
    view.ToggleGuides();
    EXPECT_FALSE(guides.AreGuidesShown());
    view.ToggleGuides();
    EXPECT_TRUE(guides.AreGuidesShown());
    EXPECT_EQ(view.invalidations, 2);
}

TEST_F(ViewCoreTest, ZoomToExtentsTakesAllSheetsWhenObjectsLieOnOthersAndShiftKeepsToTheMaterial)
{
    using namespace archive_bytes;
    // The sheets are set up by writing an archive and loading it into the sheet manager. The
    // values must stand in the order and with the types its Serialize reads, so a change there has
    // to be repeated here.
    const Bytes sheets = Store([](CArchive& ar) {
        ar << int32_t(1);
        gePoint2(0, 0).Serialize(ar);
        ar << 100.0 << 50.0 << 0.0;
        geMatrix3::Identity().Serialize(ar);
        ar << int32_t(2);
        vcCadSheet all[2] = {vcCadSheet(0), vcCadSheet(1)};
        for (const vcCadSheet& sheet : all)
            ar.WriteObject(&sheet);
    });
    vcCadLayerManager& layers = doc.GetLayers();
    Load(sheets, [&](CArchive& ar) { layers.GetSheetManager().Serialize(ar); });
    layers.SetSheetLayout({0, 0}, 100, 50);
    geBox2 all;
    layers.GetSheetsBounds(all);
    // If the sheets together were no wider than one, the zoom to all of them could not be told
    // from the zoom to the material, and the checks below would prove nothing.
    ASSERT_GT(all.GetWidth(), 100.0);

    layers.InsertLayer(new vcCadLayer(L"Layer"), -1);
    auto* object = new vcCadObject;
    layers.GetLayers().back()->AddObject(object, false);
    view.OnCommand(vcCadView::cmdZoomToExtents);  // everything on the first sheet: the material
    EXPECT_NEAR(view.GetScale(), 400.0 / 105.0, 1e-12);

    object->SetSheetIndex(1);
    view.OnCommand(vcCadView::cmdZoomToExtents);
    EXPECT_TRUE(view.GetVisibleBox().ContainsBox(all));
    EXPECT_LT(view.GetScale(), 400.0 / 105.0);

    // The object still lies on the second sheet, so the faked Shift key alone brings the
    // material's scale back. The key source is global and is reset right after the command, so
    // later tests do not see Shift held.
    vcSetKeyStateSource([](int key) { return key == VK_SHIFT; });
    view.OnCommand(vcCadView::cmdZoomToExtents);
    vcSetKeyStateSource({});
    EXPECT_NEAR(view.GetScale(), 400.0 / 105.0, 1e-12);
}

}  // namespace vcCadViewRouting_test
