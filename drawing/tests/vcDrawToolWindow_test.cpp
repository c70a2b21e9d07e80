// The drawing tools driven through the view's real window on the virtual display: mouse events go
// through the canvas to the current tool, and what they make lands in the document.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <chrono>

#include "app/BramlexApp.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdClipboard.h"
#include "document/bcdWxClipboard.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCadViewCanvas.h"
#include "drawing/vcCadViewWindow.h"
#include "drawing/vcKeyState.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSnapGrid.h"
#include "forms/tests/XScreenshot.h"
#include "geometry/vdContour.h"
#include "util/controls/tests/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {
// Each test gets its own document, frame and view window. The window works on the document through
// a plain pointer, so the document is made first and destroyed last.
class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 200, 150, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
        // Grid snapping would pull the mouse positions to grid points, and the bounds checked
        // below would no longer follow from the drag.
        vcSnapGrid::SetSnapEnabled(false);
        // The document's clipboard is replaced by one over the desktop clipboard for the length of
        // the test; the old one is kept, because desktop dies with the fixture.
        previousClipboard = bcdSetClipboard(&desktop);
        doc = std::make_unique<BramlexCadDoc>();
        doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        doc->GetLayers().EnsureActiveLayer();
        frame = new StandInFrame();
        frame->SetClientSize(600, 450);
        window = new vcCadViewWindow(frame, doc.get());
        frame->SendSizeEvent();
        frame->Show();
        // Waits for the first rendered scene before a test sends mouse events or reads the scale.
        ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > 0; }));
        RunEventsFor(100ms);
    }
    void TearDown() override
    {
        // Also covers a test that stopped at a failed assertion while its own key source was still
        // set.
        vcSetKeyStateSource({});
        frame->Destroy();
        // wxWidgets defers the deletion of a top-level window, so events must run here for the
        // frame and its view to go while the document still exists.
        RunEventsFor(50ms);
        doc.reset();
        bcdSetClipboard(previousClipboard);
        GetJobMaterialBlock().ClearBox();
    }
    vcCadViewCanvas* Canvas() { return window->GetCanvas(); }
    vcCadView& View() { return window->GetView(); }
    void Mouse(wxEventType type, const gePoint2& at, bool leftDown)
    {
        // World positions become whole pixels here, which is why the tests allow an error of about
        // one pixel in what a drag makes.
        const vcPixel p = View().WorldToClient(at);
        wxMouseEvent event(type);
        event.SetEventObject(Canvas());
        event.SetPosition(wxPoint(p.x, p.y));
        event.SetLeftDown(leftDown);
        // The handler runs inside this call instead of through the event queue, so its effect is
        // there when Mouse returns.
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    // Sends a press, a move to the midpoint, a move to the end and a release, so the tool sees the
    // button held over more than one motion event.
    void Drag(const gePoint2& from, const gePoint2& to)
    {
        Mouse(wxEVT_LEFT_DOWN, from, true);
        Mouse(wxEVT_MOTION, (from + to) * 0.5, true);
        Mouse(wxEVT_MOTION, to, true);
        Mouse(wxEVT_LEFT_UP, to, false);
        RunEventsFor(50ms);
    }
    int ObjectCount() { return doc->GetLayers().GetActiveLayer()->GetObjectCount(); }

    bcdWxClipboard desktop;
    bcdClipboard* previousClipboard = nullptr;
    std::unique_ptr<BramlexCadDoc> doc;
    StandInFrame* frame = nullptr;
    vcCadViewWindow* window = nullptr;
};

TEST_F(ToolWindowTest, ARectangleDraggedThroughTheWindowIsOneUndoStep)
{
    // The false result is no refusal: the drag below does make a rectangle with this tool.
    ASSERT_FALSE(doc->ActivateTool(L"vcDrawRectangleTool"));
    doc->GetCurrentTool()->EnableSnapping(false);
    Drag({20, 20}, {120, 80});
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_FALSE(Canvas()->HasCapture());
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    const geBox2 box = doc->GetSelectionList().GetHead()->GetBounds();
    // Pixel rounding of the mouse positions: within a pixel.
    const double pixel = 1.0 / View().GetScale();
    EXPECT_NEAR(box.minX, 20, pixel);
    EXPECT_NEAR(box.maxY, 80, pixel);
    // Both edges are rounded on their own, so the width may be off by two roundings.
    EXPECT_NEAR(box.GetWidth(), 100, 2 * pixel);
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);  // no band left behind
    SaveScreenshot(frame, "rectangle_tool.png");
}

TEST_F(ToolWindowTest, ACtrlDragCopyLeavesTheDesktopClipboardAloneAndALostCaptureEndsADrag)
{
    auto* contour = new vdContour(0.001);
    contour->AddLine(gePoint2(30, 30), gePoint2(60, 30));
    contour->LineTo(gePoint2(60, 60));
    contour->LineTo(gePoint2(30, 60));
    contour->LineTo(gePoint2(30, 30));
    auto* square = new vcCadContour(contour);
    doc->GetLayers().GetActiveLayer()->AddObject(square, true);
    doc->GetSelectionList().Add(square, true, false);
    // The square is selected before the select tool takes over, so the drag starts on an object
    // already in the selection.
    doc->ActivateSelectTool(true, false);
    doc->GetCurrentTool()->EnableSnapping(false);

    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("the user's text"));
    wxTheClipboard->Close();

    vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    // The press is on the left side, 8 units above the corner (30, 30), and the drag goes 50 to
    // the right: the copy's left edge lands at 80.
    Drag({30, 38}, {80, 38});  // from the outline, away from the handles
    // Control must be up again before the second drag, which is meant to move the copy and not to
    // make another.
    vcSetKeyStateSource({});
    EXPECT_EQ(ObjectCount(), 2);
    // The copy and its placement count as one step; adding the square directly to the layer
    // counted as none.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_NEAR(square->GetBounds().minX, 30, 1e-9);
    EXPECT_NEAR(doc->GetSelectionList().GetHead()->GetBounds().minX, 80, 1.0 / View().GetScale());
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_UNICODETEXT));
    EXPECT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_EQ(text.GetText(), "the user's text");
    SaveScreenshot(frame, "select_tool_copy.png");

    // Another window takes the mouse in the middle of a move: the move ends where the cursor was.
    vcCadObject* copy = doc->GetSelectionList().GetHead();
    const double before = copy->GetBounds().minX;
    Mouse(wxEVT_LEFT_DOWN, {before, 38}, true);
    ASSERT_TRUE(Canvas()->HasCapture());
    Mouse(wxEVT_MOTION, {before + 20, 38}, true);
    // No button release is sent in this part. The capture is let go first, because a window told
    // of a lost capture no longer holds the mouse.
    Canvas()->ReleaseMouse();
    wxMouseCaptureLostEvent lost(Canvas()->GetId());
    lost.SetEventObject(Canvas());
    Canvas()->GetEventHandler()->ProcessEvent(lost);
    RunEventsFor(50ms);
    EXPECT_FALSE(doc->GetCurrentTool()->IsMouseCaptured());
    // The interrupted move is kept as a second undo step after the copy, not rolled back.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 2);
    EXPECT_NEAR(copy->GetBounds().minX, before + 20, 1.0 / View().GetScale());
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);
}
}  // namespace
