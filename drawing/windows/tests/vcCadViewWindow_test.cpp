// The drawing view's window on the virtual display: the picture it paints, wheel events over it,
// feedback without repainting the scene, and a lost capture.
#include "drawing/windows/vcCadViewWindow.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <map>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/BramlexApp.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdWxClipboard.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "util/utWorkingFlag.h"
#include "util/utAppServices.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcMeasureTool.h"
#include "platform/vcKeyState.h"
#include "drawing/vcRubberBand.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSnapGrid.h"
#include "drawing/windows/vcToolCursors.h"
#include "drawing/vcToolpathTab.h"
#include "drawing/vcToolpathTabTool.h"
#include "drawing/windows/vcWxCanvas.h"
#include "drawing/windows/vcWxContextMenuHost.h"
#include "geometry/vdContour.h"
#include "tools/mcMachineProperties.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace vcCadViewWindow_test {

using namespace std::chrono_literals;

namespace {

// What the display shows of the window, read from the X server (the toolkit's screen context
// keeps an old picture after its first use), saved as a PNG under the screenshots folder.
wxImage ScreenShot(wxWindow* window, const std::string& fileName)
{
    window->Update();
    RunPendingEvents();
    const wxRect r = window->GetScreenRect();
    wxImage image(r.width, r.height);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XImage* x = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (x) {
        for (int row = 0; row < r.height; ++row)
            for (int column = 0; column < r.width; ++column) {
                const unsigned long p = XGetPixel(x, column, row);
                image.SetRGB(column, row, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG);
    return image;
}

vcCadContour* Rectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour;
    c->AddLine(gePoint2(x0, y0), gePoint2(x1, y0));
    c->AddLine(gePoint2(x1, y0), gePoint2(x1, y1));
    c->AddLine(gePoint2(x1, y1), gePoint2(x0, y1));
    c->AddLine(gePoint2(x0, y1), gePoint2(x0, y0));
    return new vcCadContour(c);
}

vcCadContour* Circle(const gePoint2& centre, double r)
{
    auto* c = new vdContour;
    c->AddArc(centre + gePoint2(r, 0), centre - gePoint2(r, 0), 1.0);
    c->AddArc(centre - gePoint2(r, 0), centre + gePoint2(r, 0), 1.0);
    return new vcCadContour(c);
}

// A 600 x 400 job on the default router's bed, shown in a frame.
class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
        GetBramlexApp().CreateDefaultMachine();
        GetBramlexApp().GetMachineProperties()->SetUseBedArea(true);
        doc = std::make_unique<BramlexCadDoc>();
        doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        doc->GetLayers().EnsureActiveLayer();
        frame = new StandInFrame();
        frame->SetClientSize(720, 520);
        window = new vcCadViewWindow(frame, doc.get());
        frame->SendSizeEvent();
        frame->Show();
        ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > 0; }));
        RunPendingEvents();
    }
    void TearDown() override
    {
        frame->Destroy();
        RunPendingEvents();
        doc.reset();
        GetJobMaterialBlock().ClearBox();
        GetBramlexApp().GetMachineProperties()->SetUseBedArea(false);
    }
    vcCadViewCanvas* Canvas() { return window->GetCanvas(); }
    // Puts the object on the active layer, selected, with the node-editing tool current (snapping
    // off); null when the tool did not take it.
    vcHandleEditTool* EditNodesOf(vcCadObject* object)
    {
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);
        doc->ActivateHandleEditTool();
        auto* tool = dynamic_cast<vcHandleEditTool*>(doc->GetCurrentTool());
        if (!tool)
            return nullptr;
        tool->EnableSnapping(false);
        View().Redraw(true);
        RunPendingEvents();
        return tool->GetHandles() ? tool : nullptr;
    }
    // The real pointer over the world point.
    void MouseTo(wxUIActionSimulator& mouse, const gePoint2& p)
    {
        const vcPixel at = View().WorldToClient(p);
        const wxPoint screen = Canvas()->ClientToScreen(wxPoint(at.x, at.y));
        mouse.MouseMove(screen);
        // The display has moved the pointer once it reports it there; its motion events are then
        // on their way to the window.
        WaitFor([&] { return wxGetMousePosition() == screen; }, "the pointer to reach the point");
        RunPendingEvents();
    }
    // Presses the left button and waits until the display has it down and the window its press.
    void PressMouse(wxUIActionSimulator& mouse)
    {
        mouse.MouseDown();
        WaitFor([] { return wxGetMouseState().LeftIsDown(); }, "the left button to be down");
        RunPendingEvents();
    }
    vcCadView& View() { return window->GetView(); }
    // The colour on the screen at a pixel of the canvas.
    wxColour Pixel(const wxImage& shot, vcPixel p)
    {
        const wxPoint at = Canvas()->GetScreenPosition() - window->GetScreenPosition() + wxPoint(p.x, p.y);
        return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
    }
    void Wheel(vcPixel at, int rotation, bool leftDown = false)
    {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetEventObject(Canvas());
        wheel.SetPosition(wxPoint(at.x, at.y));
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        wheel.SetLeftDown(leftDown);
        Canvas()->GetEventHandler()->ProcessEvent(wheel);
    }

    std::unique_ptr<BramlexCadDoc> doc;
    StandInFrame* frame = nullptr;
    vcCadViewWindow* window = nullptr;
};

}  // namespace

TEST_F(ViewWindowTest, AJobOnAMachineBedWithASelectionAndARubberBand)
{
    // The view opened zoomed to the material at the size it is shown at.
    const wxSize size = Canvas()->GetClientSize();
    ASSERT_GT(size.x, 300);
    EXPECT_EQ(View().GetClientWidth(), size.x);
    EXPECT_NEAR(View().GetScale(), std::min(size.x / 630.0, size.y / 420.0), 1e-9);

    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    vcCadContour* selected = nullptr;
    for (int i = 0; i < 5; ++i) {
        layer->AddObject(Rectangle(40 + i * 100, 40, 110 + i * 100, 160), false);
        auto* circle = Circle({75.0 + i * 100, 280}, 30 + i * 3);
        layer->AddObject(circle, false);
        if (i == 2)
            selected = circle;
    }
    doc->GetSelectionList().Add(selected, true, false);
    View().Redraw(true);

    vcRubberBand band(true, vcRubberBand::toolColour);
    band.Begin(View().WorldToClient({320, 380}), {320, 380});
    band.Update(&View(), View().WorldToClient({560, 200}), {560, 200}, false, false, true);
    const wxImage shot = ScreenShot(window, "drawing_view.png");
    ASSERT_TRUE(shot.IsOk());

    // Grey outside the bed, the bed's colour around the material, white material.
    const wxColour bed = vcWxCanvas::Colour(GetBramlexApp().GetMachineProperties()->GetColour());
    EXPECT_EQ(Pixel(shot, View().WorldToClient({-10, 200})), wxColour(220, 220, 220));
    EXPECT_EQ(Pixel(shot, View().WorldToClient({300, 410})), bed);
    EXPECT_EQ(Pixel(shot, View().WorldToClient({20, 20})), wxColour(255, 255, 255));
    // The contours in black, the rubber band's corner in its colour.
    EXPECT_EQ(Pixel(shot, View().WorldToClient({40, 100})), wxColour(0, 0, 0));
    EXPECT_EQ(Pixel(shot, View().WorldToClient({320, 380})), wxColour(120, 120, 20));
}

TEST_F(ViewWindowTest, WheelEventsOverTheWindowZoomAboutTheCursor)
{
    const vcPixel cursor{150, 90};
    const gePoint2 under = View().ClientToWorld(cursor);
    const double scale = View().GetScale();
    Wheel(cursor, 120);
    EXPECT_NEAR(View().GetScale(), scale * 1.25, 1e-12);
    Wheel(cursor, 240);
    EXPECT_NEAR(View().GetScale(), scale * 1.25 * 1.25, 1e-12);
    Wheel(cursor, -120);
    Wheel(cursor, -120, true);  // with a button held: nothing
    EXPECT_NEAR(View().GetScale(), scale * 1.25, 1e-12);
    EXPECT_NEAR(View().ClientToWorld(cursor).x, under.x, 1e-9);
    EXPECT_NEAR(View().ClientToWorld(cursor).y, under.y, 1e-9);
    // The window shows the new mapping.
    const int renders = Canvas()->GetSceneRenderCount();
    EXPECT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
}

TEST_F(ViewWindowTest, FeedbackRepaintsWithoutRedrawingTheScene)
{
    const int renders = Canvas()->GetSceneRenderCount();
    View().DrawXorRectangle({10, 10}, {80, 60}, true, 0x0000FF);
    RunPendingEvents();
    const wxImage with = ScreenShot(Canvas(), "drawing_view_feedback.png");
    EXPECT_EQ(wxColour(with.GetRed(10, 10), with.GetGreen(10, 10), with.GetBlue(10, 10)), wxColour(255, 0, 0));
    View().DrawXorRectangle({10, 10}, {80, 60}, true, 0x0000FF);
    RunPendingEvents();
    const wxImage without = ScreenShot(Canvas(), "drawing_view_feedback_gone.png");
    EXPECT_NE(wxColour(without.GetRed(10, 10), without.GetGreen(10, 10), without.GetBlue(10, 10)),
              wxColour(255, 0, 0));
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
}

TEST_F(ViewWindowTest, WhileTheProgramWorksTheSceneIsDrawnOnceWhenTheWorkIsOver)
{
    doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 300, 200), false);
    int renders = Canvas()->GetSceneRenderCount();
    {
        utWorkingFlag working;
        ASSERT_TRUE(IsAppWorking());
        for (int i = 0; i < 3; ++i) {
            View().Redraw(true);
            RunPendingEvents();
        }
        // The window answered with the picture it had.
        EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    }
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    // The rectangle drawn meanwhile is on the screen now.
    const wxImage shot = ScreenShot(Canvas(), "drawing_view_after_work.png");
    const vcPixel corner = View().WorldToClient({100, 100});
    bool edge = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            edge = edge || shot.GetRed(corner.x + 20 + dx, corner.y + dy) < 100;
    EXPECT_TRUE(edge);
    // Without work a change is drawn at once.
    renders = Canvas()->GetSceneRenderCount();
    View().Redraw(true);
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
}

namespace {
// How many rows of two screenshots of the view differ in the drawing's part of the window, clear
// of the scroll bars, whose marks come and go over its right and bottom edges on their own.
int ChangedDrawingRows(const wxImage& a, const wxImage& b, const wxSize& client)
{
    const wxSize inside = client - wxSize(24, 24);
    int changed = 0;
    for (int y = 0; y < inside.y; ++y)
        changed += memcmp(a.GetData() + size_t(y) * a.GetWidth() * 3, b.GetData() + size_t(y) * b.GetWidth() * 3,
                          size_t(inside.x) * 3) != 0;
    return changed;
}
}  // namespace

// A new layout of the main window passes the view through another size and back: at the size
// the picture was drawn at it is shown again without drawing the drawing again; at a new size it
// is drawn anew.
TEST_F(ViewWindowTest, ASizeEventAtTheDrawnSizeKeepsThePictureAndANewSizeRedrawsIt)
{
    doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 500, 300), true);
    int renders = Canvas()->GetSceneRenderCount();
    View().Redraw(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
    RunPendingEvents();
    renders = Canvas()->GetSceneRenderCount();
    const wxImage before = ScreenShot(Canvas(), "drawing_view_before_layout.png");

    wxSizeEvent same(Canvas()->GetSize(), Canvas()->GetId());
    same.SetEventObject(Canvas());
    Canvas()->GetEventHandler()->ProcessEvent(same);
    RunPendingEvents();
    const wxImage after = ScreenShot(Canvas(), "drawing_view_after_layout.png");
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    ASSERT_TRUE(before.IsOk() && after.IsOk());
    EXPECT_EQ(ChangedDrawingRows(before, after, Canvas()->GetClientSize()), 0) << "rows of the drawing changed";

    frame->SetClientSize(700, 500);
    EXPECT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
}

// Opening a big job passed the view through several sizes and mappings in a row, and each was
// drawn, for seconds each: a scene slow to draw waits until the window is idle and is drawn once,
// at the size and mapping the layout ends at.
TEST_F(ViewWindowTest, ASlowSceneIsDrawnOnceTheWindowIsIdleAtTheSizeItEndsAt)
{
    doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 500, 300), true);
    View().Redraw(true);
    RunPendingEvents();
    Canvas()->SetSlowSceneAfter(0.0);  // every drawing counts as slow
    View().Redraw(true);
    RunPendingEvents();
    const int renders = Canvas()->GetSceneRenderCount();
    for (const wxSize size : {wxSize(640, 420), wxSize(660, 440), wxSize(700, 500)}) {
        frame->SetClientSize(size);
        View().ZoomAtPoint(100, 100, 1);
        Canvas()->Update();  // a paint now, before the window is idle
    }
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    EXPECT_EQ(Canvas()->GetSceneBitmap().GetSize(), Canvas()->GetClientSize());
    // What was drawn is the mapping the view ended at: drawn again now, the picture is the same.
    const wxImage shown = ScreenShot(Canvas(), "drawing_view_slow_scene.png");
    Canvas()->SetSlowSceneAfter(1e9);
    View().Redraw(true);
    RunPendingEvents();
    ASSERT_EQ(Canvas()->GetSceneRenderCount(), renders + 2);
    const wxImage again = ScreenShot(Canvas(), "drawing_view_slow_scene_again.png");
    ASSERT_TRUE(shown.IsOk() && again.IsOk());
    EXPECT_EQ(ChangedDrawingRows(shown, again, Canvas()->GetClientSize()), 0) << "rows of the drawing changed";
}

namespace {
// Whether the screenshot has a dark pixel within a pixel of the point.
bool DarkNear(const wxImage& shot, const vcPixel& p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = p.x + dx;
            const int y = p.y + dy;
            if (x >= 0 && y >= 0 && x < shot.GetWidth() && y < shot.GetHeight() && shot.GetRed(x, y) < 120)
                return true;
        }
    return false;
}
}  // namespace

// A zoom or a pan of a drawing slow to draw shows the last picture moved and scaled to the new
// mapping at once; the drawing at the new mapping follows when the window is idle. The work flag
// holds that drawing off while the display is read.
TEST_F(ViewWindowTest, AZoomOfASlowSceneShowsTheLastPictureScaledUntilTheDrawingFollows)
{
    doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 500, 300), false);
    View().Redraw(true);
    RunPendingEvents();
    Canvas()->SetSlowSceneAfter(0.0);
    View().Redraw(true);
    RunPendingEvents();
    Canvas()->SetSettleAfterZoom(1000);  // longer than a loaded machine takes between the steps
    const int renders = Canvas()->GetSceneRenderCount();
    const int kept = Canvas()->GetKeptPictureShowCount();
    // Two wheel steps in and a pan (a short one moves the picture; the mapping follows it), the
    // window idle between them as between the events of real input: one drawing, after the last.
    const vcPixel at = View().WorldToClient({150, 150});
    View().ZoomAtPoint(at.x, at.y, 1);
    Canvas()->Update();
    RunPendingEvents();
    View().ZoomAtPoint(at.x, at.y, 1);
    Canvas()->Update();
    RunPendingEvents();
    View().Pan(View().ClientToWorld({200, 200}), View().ClientToWorld({230, 190}));
    Canvas()->Update();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    EXPECT_GE(Canvas()->GetKeptPictureShowCount(), kept + 2);
    // Points of the rectangle's lower and left edges at the mapping now.
    const std::vector<gePoint2> onEdges = {{300, 100}, {100, 200}, {420, 100}};
    wxImage scaled;
    {
        utWorkingFlag working;
        scaled = ScreenShot(Canvas(), "drawing_view_zoom_kept_picture.png");
        EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    }
    ASSERT_TRUE(scaled.IsOk());
    for (const gePoint2& p : onEdges)
        EXPECT_TRUE(DarkNear(scaled, View().WorldToClient(p))) << "kept picture at " << p.x << ", " << p.y;
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    const wxImage drawn = ScreenShot(Canvas(), "drawing_view_zoom_drawn.png");
    ASSERT_TRUE(drawn.IsOk());
    for (const gePoint2& p : onEdges)
        EXPECT_TRUE(DarkNear(drawn, View().WorldToClient(p))) << "drawing at " << p.x << ", " << p.y;
    // The drawing that followed is the one a paint at this mapping makes.
    Canvas()->SetSlowSceneAfter(1e9);
    View().Redraw(true);
    RunPendingEvents();
    const wxImage again = ScreenShot(Canvas(), "drawing_view_zoom_drawn_again.png");
    EXPECT_EQ(ChangedDrawingRows(drawn, again, Canvas()->GetClientSize()), 0) << "rows of the drawing changed";
}

// A slow scene is drawn on worker threads while the window goes on; the picture lands when they
// are done. A zoom meanwhile drops the drawing at the old mapping: only the drawing at the new one
// lands, and it is the picture a drawing on the window's thread makes.
TEST_F(ViewWindowTest, ASlowSceneIsDrawnAwayAndAZoomMeanwhileDropsTheStaleDrawing)
{
    doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 500, 300), false);
    View().Redraw(true);
    RunPendingEvents();
    std::atomic<bool> open{false};
    Canvas()->SetSceneDrawingHold([&open](const std::atomic<bool>& cancel) {
        while (!open.load() && !cancel.load())
            std::this_thread::sleep_for(1ms);
    });
    Canvas()->SetSlowSceneAfter(0.0);
    Canvas()->SetSettleAfterZoom(0);
    View().Redraw(true);
    RunPendingEvents();
    const int renders = Canvas()->GetSceneRenderCount();
    const int dropped = Canvas()->GetDroppedSceneDrawingCount();
    View().Redraw(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->IsSceneDrawingAway(); }));
    // The window answers while the drawing is away.
    const vcPixel at = View().WorldToClient({150, 150});
    View().ZoomAtPoint(at.x, at.y, 1);
    EXPECT_FALSE(Canvas()->IsSceneDrawingAway());
    EXPECT_EQ(Canvas()->GetDroppedSceneDrawingCount(), dropped + 1);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->IsSceneDrawingAway(); }));
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders);
    open.store(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders; }));
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    EXPECT_FALSE(Canvas()->IsSceneDrawingAway());
    const wxImage away = ScreenShot(Canvas(), "drawing_view_drawn_away.png");
    Canvas()->SetSlowSceneAfter(1e9);
    View().Redraw(true);
    RunPendingEvents();
    ASSERT_EQ(Canvas()->GetSceneRenderCount(), renders + 2);
    const wxImage here = ScreenShot(Canvas(), "drawing_view_drawn_here.png");
    ASSERT_TRUE(away.IsOk() && here.IsOk());
    EXPECT_EQ(ChangedDrawingRows(away, here, Canvas()->GetClientSize()), 0) << "rows of the drawing changed";
}

// A big drawing (a job just opened has no last picture to show while it is drawn) goes to the
// worker threads however quickly the one before was drawn; a small one is drawn at once.
TEST_F(ViewWindowTest, ABigSceneIsDrawnAwayEvenWhenTheLastDrawingWasQuick)
{
    Canvas()->SetSlowSceneAfter(1e9);
    std::atomic<bool> open{false};
    Canvas()->SetSceneDrawingHold([&open](const std::atomic<bool>& cancel) {
        while (!open.load() && !cancel.load())
            std::this_thread::sleep_for(1ms);
    });
    const int renders = Canvas()->GetSceneRenderCount();
    View().Redraw(true);
    RunPendingEvents();
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    EXPECT_FALSE(Canvas()->IsSceneDrawingAway());
    // 25,000 squares of five points each.
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    for (int i = 0; i < 25000; ++i) {
        const double x = 10 + (i % 250) * 2.2, y = 10 + (i / 250) * 3.5;
        layer->AddObject(Rectangle(x, y, x + 1, y + 1), false);
    }
    View().Redraw(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->IsSceneDrawingAway(); }));
    EXPECT_EQ(Canvas()->GetSceneRenderCount(), renders + 1);
    open.store(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders + 1; }));
    EXPECT_FALSE(Canvas()->IsSceneDrawingAway());
}

// A large drawing is recorded in steps, the window handling its events between them; an edit
// between two steps starts the recording again, and what lands is the edited job's picture, the
// same as one recorded at once.
TEST_F(ViewWindowTest, ALargeDrawingIsRecordedInStepsAndAnEditBetweenThemStartsItAgain)
{
    Canvas()->SetSlowSceneAfter(1e9);
    Canvas()->SetRecordingStep(0.001);  // steps of a millisecond: tens of them
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    std::vector<vcCadObject*> squares;
    for (int i = 0; i < 25000; ++i) {
        const double x = 10 + (i % 250) * 2.2, y = 10 + (i / 250) * 3.5;
        squares.push_back(Rectangle(x, y, x + 1, y + 1));
        layer->AddObject(squares.back(), false);
    }
    int before = 0;
    bool edited = false;
    // Between the third and fourth steps the lower half of the squares goes (some of it recorded
    // already), as a person's Delete would take them.
    Canvas()->SetBeforeRecordingStep([&] {
        if (++before != 3 || edited)
            return;
        edited = true;
        for (size_t i = 0; i < squares.size() / 2; ++i)
            delete layer->RemoveObject(squares[i]);
        doc->RedrawView(true);
    });
    const int renders = Canvas()->GetSceneRenderCount();
    const int dropped = Canvas()->GetDroppedRecordingCount();
    View().Redraw(true);
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->IsRecordingScene(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return Canvas()->GetSceneRenderCount() > renders && !Canvas()->IsSceneDrawingAway(); },
                               60000ms));
    Canvas()->SetBeforeRecordingStep({});
    EXPECT_TRUE(edited);  // the recording came to a third step: it was cut
    EXPECT_EQ(Canvas()->GetDroppedRecordingCount(), dropped + 1);
    const wxImage stepped = Canvas()->GetSceneBitmap().ConvertToImage();
    View().Redraw(true);
    Canvas()->RenderScene();
    const wxImage atOnce = Canvas()->GetSceneBitmap().ConvertToImage();
    ASSERT_EQ(stepped.GetSize(), atOnce.GetSize());
    EXPECT_EQ(0, std::memcmp(stepped.GetData(), atOnce.GetData(), size_t(stepped.GetWidth()) * stepped.GetHeight() * 3))
        << "the picture recorded in steps differs from the one recorded at once";
    // The squares taken out are not in it, those kept are.
    auto darkIn = [&](double y0, double y1) {
        const vcPixel a = View().WorldToClient({12, y0}), b = View().WorldToClient({560, y1});
        int n = 0;
        for (int y = std::max(b.y, 0); y <= std::min(a.y, stepped.GetHeight() - 1); ++y)
            for (int x = std::max(a.x, 0); x <= std::min(b.x, stepped.GetWidth() - 1); ++x)
                n += stepped.GetRed(x, y) + stepped.GetGreen(x, y) + stepped.GetBlue(x, y) < 300 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(darkIn(12, 170), 0);
    EXPECT_GT(darkIn(190, 355), 1000);
}

// A window closed while its drawing is away waits for the drawing to stop and hears nothing of it.
TEST(vcCadViewCanvas, AWindowClosedWhileItsDrawingIsAwayEndsCleanly)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "away");
    auto* canvas = new vcCadViewCanvas(frame);
    std::atomic<bool> started{false};
    canvas->SetSceneDrawingHold([&started](const std::atomic<bool>& cancel) {
        started.store(true);
        while (!cancel.load())
            std::this_thread::sleep_for(1ms);
    });
    canvas->SetSlowSceneAfter(0.0);
    frame->SetClientSize(300, 200);
    frame->Show();
    ASSERT_TRUE(RunEventsUntil([&] { return canvas->GetSceneRenderCount() > 0; }));
    canvas->GetView().Redraw(true);
    ASSERT_TRUE(RunEventsUntil([&] { return canvas->IsSceneDrawingAway() && started.load(); }));
    frame->Destroy();
    RunPendingEvents();
    RunPendingEvents();
}

TEST_F(ViewWindowTest, ALostCaptureEndsAPan)
{
    View().OnMButtonDown(MK_MBUTTON, {100, 100});
    ASSERT_TRUE(View().IsPanning());
    EXPECT_TRUE(Canvas()->HasCapture());
    wxMouseCaptureLostEvent lost(Canvas()->GetId());
    lost.SetEventObject(Canvas());
    Canvas()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(View().IsPanning());
}

// What focuses the view after a form or a dialog closes focuses the canvas, which takes the keys
// (Delete, Ctrl+Z), not the frame round it with its rulers.
TEST_F(ViewWindowTest, FocusingTheViewGivesTheKeysToItsCanvas)
{
    auto* other = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    frame->Raise();
    other->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == other; })) << "the frame never had the keys";
    window->SetFocus();
    EXPECT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == Canvas(); }));
    other->Destroy();
}

TEST_F(ViewWindowTest, TheWindowLetsGoOfAClosedJob)
{
    doc.reset();
    EXPECT_EQ(View().GetDocument(), nullptr);
    RunPendingEvents();  // paints the empty view without a document
    EXPECT_TRUE(Canvas()->GetSceneBitmap().IsOk());
}

TEST(MainFrame2dView, NewJobsShowTheirViewInTheClientAndClosedOnesTakeItAway)
{
    auto* frame = new MainFrame;
    frame->Show();
    RunPendingEvents();
    auto views = [&] {
        std::vector<vcCadViewWindow*> out;
        for (size_t i = 0; i < frame->GetClient()->GetPageCount(); ++i)
            if (auto* view = dynamic_cast<vcCadViewWindow*>(frame->GetClient()->GetPage(i)))
                out.push_back(view);
        return out;
    };
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
        RunPendingEvents();
    };

    command(MainFrame::CmdNew);
    ASSERT_EQ(views().size(), 1u);
    ASSERT_NE(GetActiveCadDoc(), nullptr);
    vcCadView& view = views()[0]->GetView();
    EXPECT_EQ(view.GetDocument(), GetActiveCadDoc());
    EXPECT_EQ(GetActiveCadDoc()->GetView(), &view);
    EXPECT_GT(view.GetClientWidth(), 300);
    // Opened zoomed to the new job's material.
    const geBox2 material = GetActiveCadDoc()->GetMaterialBounds();
    ASSERT_FALSE(material.IsEmpty());
    EXPECT_TRUE(view.GetVisibleBox().ContainsBox(material));
    ScreenShot(frame, "mainframe_2d_view.png");

    // Coming back from another page: the view's page in front.
    frame->GetClient()->AddPage(new wxWindow(frame->GetClient(), wxID_ANY), "3D", true);
    ASSERT_NE(frame->GetClient()->GetCurrentPage(), views()[0]);
    view.BringToFront();
    EXPECT_EQ(frame->GetClient()->GetCurrentPage(), views()[0]);
    frame->GetClient()->DeletePage(frame->GetClient()->GetPageCount() - 1);

    command(MainFrame::CmdNew);  // the job is replaced, and so is its view
    ASSERT_EQ(views().size(), 1u);
    EXPECT_EQ(views()[0]->GetView().GetDocument(), GetActiveCadDoc());

    command(MainFrame::CmdClose);
    EXPECT_EQ(GetActiveCadDoc(), nullptr);
    EXPECT_TRUE(views().empty());
    frame->Destroy();
    RunPendingEvents();
}

TEST(vcCadViewCanvas, MouseFlagsAndKeyCodesAsTheToolsKnowThem)
{
    struct Case {
        wxEventType type;
        bool left, right, shift, ctrl;
        unsigned flags;
    } cases[] = {
        {wxEVT_LEFT_DOWN, false, false, false, false, MK_LBUTTON},
        {wxEVT_LEFT_UP, true, false, true, false, MK_SHIFT},
        {wxEVT_RIGHT_DOWN, false, false, false, true, MK_RBUTTON | MK_CONTROL},
        {wxEVT_MOTION, true, true, false, false, MK_LBUTTON | MK_RBUTTON},
        {wxEVT_RIGHT_UP, true, true, false, false, MK_LBUTTON},
    };
    for (const Case& c : cases) {
        wxMouseEvent event(c.type);
        event.SetLeftDown(c.left);
        event.SetRightDown(c.right);
        event.SetShiftDown(c.shift);
        event.SetControlDown(c.ctrl);
        EXPECT_EQ(vcCadViewCanvas::MouseFlags(event), c.flags) << c.type;
    }
    const std::pair<int, int> keys[] = {{'a', 'A'}, {'Z', 'Z'}, {'7', '7'}, {WXK_ESCAPE, VK_ESCAPE},
                                        {WXK_LEFT, VK_LEFT}, {WXK_NUMPAD_DOWN, VK_DOWN}, {WXK_DELETE, 0x2E},
                                        {WXK_RETURN, 0x0D}, {WXK_F2, 0x71}, {WXK_SHIFT, VK_SHIFT}, {'%', 0}};
    for (const auto& [wx, vk] : keys)
        EXPECT_EQ(vcCadViewCanvas::VirtualKey(wx), vk) << wx;
}

// The drawing tools driven through the window: mouse events go through the canvas to the current
// tool, and what they make lands in the document.
namespace {
void SendMouse(vcCadViewCanvas* canvas, vcCadView& view, wxEventType type, const gePoint2& at, bool leftDown)
{
    const vcPixel p = view.WorldToClient(at);
    wxMouseEvent event(type);
    event.SetEventObject(canvas);
    event.SetPosition(wxPoint(p.x, p.y));
    event.SetLeftDown(leftDown);
    canvas->GetEventHandler()->ProcessEvent(event);
}

void DragThrough(vcCadViewCanvas* canvas, vcCadView& view, const gePoint2& from, const gePoint2& to)
{
    SendMouse(canvas, view, wxEVT_LEFT_DOWN, from, true);
    SendMouse(canvas, view, wxEVT_MOTION, (from + to) * 0.5, true);
    SendMouse(canvas, view, wxEVT_MOTION, to, true);
    SendMouse(canvas, view, wxEVT_LEFT_UP, to, false);
    RunPendingEvents();
}

// The desktop's clipboard behind the document's, and the keyboard as scripted, for one test.
struct DesktopClipboardAndKeys {
    DesktopClipboardAndKeys() : previous(bcdSetClipboard(&desktop)) {}
    ~DesktopClipboardAndKeys()
    {
        vcSetKeyStateSource({});
        bcdSetClipboard(previous);
    }
    bcdWxClipboard desktop;
    bcdClipboard* previous;
};
}  // namespace

TEST_F(ViewWindowTest, ARectangleDraggedThroughTheWindowIsOneUndoStep)
{
    vcSnapGrid::SetSnapEnabled(false);
    ASSERT_FALSE(doc->ActivateTool(L"vcDrawRectangleTool"));
    doc->GetCurrentTool()->EnableSnapping(false);
    DragThrough(Canvas(), View(), {20, 20}, {120, 80});
    ASSERT_EQ(doc->GetLayers().GetActiveLayer()->GetObjectCount(), 1);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_FALSE(Canvas()->HasCapture());
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    const geBox2 box = doc->GetSelectionList().GetHead()->GetBounds();
    // Pixel rounding of the mouse positions: within a pixel.
    const double pixel = 1.0 / View().GetScale();
    EXPECT_NEAR(box.minX, 20, pixel);
    EXPECT_NEAR(box.maxY, 80, pixel);
    EXPECT_NEAR(box.GetWidth(), 100, 2 * pixel);
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);  // no band left behind
    SaveScreenshot(frame, "rectangle_tool.png");
}

TEST_F(ViewWindowTest, ACtrlDragCopyLeavesTheDesktopClipboardAloneAndALostCaptureEndsADrag)
{
    vcSnapGrid::SetSnapEnabled(false);
    DesktopClipboardAndKeys desktop;
    auto* contour = new vdContour(0.001);
    contour->AddLine(gePoint2(30, 30), gePoint2(60, 30));
    contour->LineTo(gePoint2(60, 60));
    contour->LineTo(gePoint2(30, 60));
    contour->LineTo(gePoint2(30, 30));
    auto* square = new vcCadContour(contour);
    doc->GetLayers().GetActiveLayer()->AddObject(square, true);
    doc->GetSelectionList().Add(square, true, false);
    doc->ActivateSelectTool(true, false);
    doc->GetCurrentTool()->EnableSnapping(false);

    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("the user's text"));
    wxTheClipboard->Close();

    vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    DragThrough(Canvas(), View(), {30, 38}, {80, 38});  // from the outline, away from the handles
    vcSetKeyStateSource({});
    EXPECT_EQ(doc->GetLayers().GetActiveLayer()->GetObjectCount(), 2);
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
    SendMouse(Canvas(), View(), wxEVT_LEFT_DOWN, {before, 38}, true);
    ASSERT_TRUE(Canvas()->HasCapture());
    SendMouse(Canvas(), View(), wxEVT_MOTION, {before + 20, 38}, true);
    Canvas()->ReleaseMouse();
    wxMouseCaptureLostEvent lost(Canvas()->GetId());
    lost.SetEventObject(Canvas());
    Canvas()->GetEventHandler()->ProcessEvent(lost);
    RunPendingEvents();
    EXPECT_FALSE(doc->GetCurrentTool()->IsMouseCaptured());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 2);
    EXPECT_NEAR(copy->GetBounds().minX, before + 20, 1.0 / View().GetScale());
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);
}

// The select tool's context menus from the language bundle, and the tools' cursors on the window.
namespace {
std::vector<std::pair<int, bool>> MenuItems(const wxMenu& menu, const std::map<int, int>& commands)
{
    std::vector<std::pair<int, bool>> items;
    for (wxMenuItem* item : menu.GetMenuItems())
        items.emplace_back(item->IsSeparator() ? 0 : commands.at(item->GetId()), item->IsEnabled());
    return items;
}

bool Contains(const std::vector<std::pair<int, bool>>& items, int command, bool enabled)
{
    return std::find(items.begin(), items.end(), std::make_pair(command, enabled)) != items.end();
}

int CountCommand(const std::vector<std::pair<int, bool>>& items, int command)
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const auto& i) { return i.first == command; }));
}
}  // namespace

TEST_F(ViewWindowTest, TheContextMenusComeFromTheBundleWithTheToolsRemovalsAndGreying)
{
    doc->ActivateSelectTool(true, false);
    auto* tool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(tool);
    auto* square = Rectangle(30, 30, 60, 60);
    doc->GetLayers().GetActiveLayer()->AddObject(square, true);
    doc->GetSelectionList().Add(square, true, false);

    std::map<int, int> commands;
    std::unique_ptr<wxMenu> menu = vcWxContextMenuHost::BuildMenu(tool->BuildContextMenu(&View(), {45, 45}), commands);
    ASSERT_TRUE(menu);
    const auto items = MenuItems(*menu, commands);
    // Taken out by id and the last three by position; no separator left at an end or doubled.
    for (int gone : {33141, 33148, 33149, 33362, 33142})
        EXPECT_EQ(CountCommand(items, gone), 0) << gone;
    ASSERT_FALSE(items.empty());
    EXPECT_NE(items.front().first, 0);
    EXPECT_NE(items.back().first, 0);
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(items[i].first == 0 && items[i - 1].first == 0) << i;
    // One closed square: editing and ordering in, grouping, joining and the guide item greyed.
    for (int on : {57635, 57634, 57637, 33061, 32981, 33082, 33225, 33226})
        EXPECT_TRUE(Contains(items, on, true)) << on;
    for (int off : {33078, 33370, 33371, 33091, 33095, 33077, 33132, 33150})
        EXPECT_TRUE(Contains(items, off, false)) << off;

    // As the menu opens: the tool's greyed items stay grey, posted commands follow the main
    // window's rules, and the items' own ids never reach the main window.
    {
        const vcContextMenu decided = tool->BuildContextMenu(&View(), {45, 45});
        std::vector<int> asked;
        auto rules = [&](wxUpdateUIEvent& event) {
            asked.push_back(event.GetId());
            event.Enable(event.GetId() != 57637);  // nothing to paste
        };
        frame->Bind(wxEVT_UPDATE_UI, rules);
        {
            vcContextMenuStates states(Canvas(), commands, decided);
            menu->UpdateUI(Canvas()->GetEventHandler());
        }
        frame->Unbind(wxEVT_UPDATE_UI, rules);
        const auto shown = MenuItems(*menu, commands);
        EXPECT_TRUE(Contains(shown, 57637, false));
        for (int on : {57635, 33061, 33225})
            EXPECT_TRUE(Contains(shown, on, true)) << on;
        EXPECT_TRUE(Contains(shown, 33078, false));
        for (int id : asked)
            EXPECT_TRUE(vcContextMenu::PostedCommand(id) != 0 || id == 33076) << id;
        EXPECT_NE(std::find(asked.begin(), asked.end(), 57637), asked.end());
    }

    // The component menu is its own resource.
    vcContextMenu component;
    component.menuId = vcContextMenu::componentMenu;
    component.removed = {33141, 33148, 33149};
    component.Disable(33235);
    std::unique_ptr<wxMenu> other = vcWxContextMenuHost::BuildMenu(component, commands);
    ASSERT_TRUE(other);
    const auto componentItems = MenuItems(*other, commands);
    EXPECT_TRUE(Contains(componentItems, 33235, false));
    EXPECT_EQ(CountCommand(componentItems, 33091), 0);
    EXPECT_EQ(CountCommand(componentItems, 33362), 0);

    // A menu the bundle does not have shows nothing.
    vcContextMenu missing;
    missing.menuId = 9999;
    EXPECT_FALSE(vcWxContextMenuHost::BuildMenu(missing, commands));
    EXPECT_EQ(vcWxContextMenuHost(Canvas()).TrackMenu(missing, {10, 10}), 0);
}

TEST_F(ViewWindowTest, ARightClickInTheWindowPopsUpTheMenuAndRunsTheChosenItem)
{
    vcSnapGrid::SetSnapEnabled(false);
    doc->ActivateSelectTool(true, false);
    auto* square = Rectangle(30, 30, 60, 60);
    doc->GetLayers().GetActiveLayer()->AddObject(square, true);
    doc->GetSelectionList().Add(square, true, false);
    ASSERT_EQ(vcGetContextMenuHost(), nullptr);

    // While the menu is up: a picture of it, then Delete (the fourth item) chosen by keys.
    bool shot = false;
    wxTimer timer(frame);
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxRect r = frame->GetScreenRect();
        Display* display = XOpenDisplay(nullptr);
        if (display) {
            // The frame and what hangs below and beside it, within the screen.
            const int w = std::min(r.width + 200, DisplayWidth(display, DefaultScreen(display)) - r.x);
            const int h = std::min(r.height + 400, DisplayHeight(display, DefaultScreen(display)) - r.y);
            XImage* x = XGetImage(display, DefaultRootWindow(display), r.x, r.y, w, h, AllPlanes, ZPixmap);
            if (x) {
                wxImage image(x->width, x->height);
                for (int row = 0; row < x->height; ++row)
                    for (int column = 0; column < x->width; ++column) {
                        const unsigned long p = XGetPixel(x, column, row);
                        image.SetRGB(column, row, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                    }
                XDestroyImage(x);
                shot = image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + "context_menu.png", wxBITMAP_TYPE_PNG);
            }
            XCloseDisplay(display);
        }
        wxUIActionSimulator keys;
        for (int i = 0; i < 4; ++i)
            keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    });
    timer.StartOnce(700);

    wxUIActionSimulator mouse;
    const vcPixel p = View().WorldToClient({70, 45});
    mouse.MouseMove(Canvas()->ClientToScreen(wxPoint(p.x, p.y)));
    RunPendingEvents();
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(RunEventsUntil([&] { return doc->GetLayers().GetActiveLayer()->GetObjectCount() == 0; }, 8s));
    EXPECT_TRUE(shot);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(vcGetContextMenuHost(), nullptr);  // the window's host went with the click
}

TEST_F(ViewWindowTest, TheWindowShowsTheCurrentToolsCursor)
{
    // Every cursor a tool names has its picture and hot spot in the bundle.
    for (int id : {316, 457, 319, 320, 321, 2078, 256, 257, 327, 328, 325, 326, 465, 470, 476, 306, 313, 314, 322, 323,
                   324, 347, 348}) {
        wxImage image;
        ASSERT_TRUE(vcLoadCursorImage(id, image)) << id;
        EXPECT_EQ(image.GetWidth(), 32) << id;
        EXPECT_TRUE(image.HasMask()) << id;
        EXPECT_TRUE(vcGetToolCursor(id).IsOk()) << id;
    }
    wxImage image;
    ASSERT_TRUE(vcLoadCursorImage(319, image));
    EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 15);
    ASSERT_TRUE(vcLoadCursorImage(325, image));
    EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 11);
    EXPECT_FALSE(vcLoadCursorImage(99999, image));
    EXPECT_TRUE(vcGetToolCursor(99999).IsOk());  // the arrow
    EXPECT_TRUE(vcIsStockCursor(32644));

    // The window follows the current tool, also when nothing moves over it.
    doc->ActivateSelectTool(false, false);
    EXPECT_TRUE(RunEventsUntil([&] { return Canvas()->GetShownCursorId() == vcSelectTool::cursorArrow; }));
    const struct {
        const wchar_t* tool;
        int cursor;
    } tools[] = {{L"vcDrawRectangleTool", 319}, {L"vcDrawCircleTool", 321}, {L"vcDrawSmoothPolylineTool", 256},
                 {L"vcArcTool", 2078}};
    for (const auto& t : tools) {
        doc->ActivateTool(t.tool);
        EXPECT_TRUE(RunEventsUntil([&] { return Canvas()->GetShownCursorId() == t.cursor; })) << t.tool;
    }
    // Handles shown: the transform cursor as soon as the mouse moves.
    doc->ActivateSelectTool(true, false);
    SendMouse(Canvas(), View(), wxEVT_MOTION, {300, 300}, false);
    EXPECT_EQ(Canvas()->GetShownCursorId(), vcSelectTool::cursorTransform);
    // No job: the arrow.
    View().SetDocument(nullptr);
    EXPECT_TRUE(RunEventsUntil([&] { return Canvas()->GetShownCursorId() == 0; }));
}

// Pictures on the drawing: a scan faded beneath the contours drawn over it, a second one clicked
// with the mouse and shown in its own colours, and a toolpath outline showing its picture.
TEST_F(ViewWindowTest, BitmapsShowFadedUnderTheVectorsAndInTheirOwnColoursWhenSelected)
{
    // A colour wheel of a picture, 96 x 64 pixels, which the bitmap reduces to 256 colours.
    auto scan = [] {
        auto* image = new utImage;
        image->Create(96, 64, 24);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                image->SetPixelColour(x, y, static_cast<uint32_t>(x * 2) | static_cast<uint32_t>(y * 3) << 8 |
                                                static_cast<uint32_t>(200 - x) << 16);
        return image;
    };
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    auto* faded = new vcCadBitmap(scan(), {30, 60}, 240, 160, L"scan.png");
    auto* chosen = new vcCadBitmap(scan(), {320, 60}, 240, 160, L"scan.png");
    layer->AddObject(faded, false);
    layer->AddObject(chosen, false);
    layer->AddObject(Rectangle(60, 90, 240, 190), false);
    layer->AddObject(Circle({150, 140}, 40), false);

    auto* cut = new utImage;
    cut->Create(60, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = (x - 30) * (x - 30) / 4 + (y - 15) * (y - 15) < 180;
            const uint32_t g = static_cast<uint32_t>(90 + 2 * x);
            cut->SetPixelColour(x, y, inside ? (g | g << 8 | g << 16) : 0x00FF00u);
        }
    cut->SetTransparentIndex(0);
    cut->SetTransparentColour(0x00FF00);
    auto* outline = new vcCadToolpathOutline;
    ASSERT_TRUE(outline->BuildFromImage(cut, {320, 240}, 240, 120, true));
    layer->AddObject(outline, false);

    // The user clicks the second picture.
    doc->ActivateSelectTool(true, false);
    doc->GetCurrentTool()->EnableSnapping(false);
    View().Redraw(true);
    RunPendingEvents();
    wxUIActionSimulator mouse;
    const vcPixel at = View().WorldToClient({440, 140});
    mouse.MouseMove(Canvas()->ClientToScreen(wxPoint(at.x, at.y)));
    RunPendingEvents();
    mouse.MouseClick();
    ASSERT_TRUE(RunEventsUntil([&] { return chosen->IsSelected(); }, 3s));
    RunPendingEvents();
    const wxImage shot = ScreenShot(window, "bitmaps_and_outline.png");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_NE(chosen->GetPaletteState(), 0);  // its true palette
    EXPECT_EQ(faded->GetPaletteState(), 0);

    // Where no contour runs, the screen shows the picture's pixel: lifted towards 230 on the
    // faded one, as it is on the selected one.
    auto shown = [&](vcCadBitmap* bitmap, const gePoint2& p) {
        const geBox2 b = bitmap->GetBounds();
        const int column = static_cast<int>(96 * (p.x - b.minX) / b.GetWidth());
        const int row = static_cast<int>(64 * (p.y - b.minY) / b.GetHeight());
        const uint32_t c = bitmap->GetImage()->GetPixelColour(column, row);
        return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    };
    const uint32_t trueColour = chosen->GetImage()->GetPixelColour(48, 32);
    const wxColour selectedShown = Pixel(shot, View().WorldToClient({441, 141}));
    EXPECT_EQ(selectedShown, shown(chosen, {441, 141}));
    const wxColour fadedShown = Pixel(shot, View().WorldToClient({151, 141}));
    EXPECT_EQ(fadedShown, shown(faded, {151, 141}));
    auto lift = [](int v) { return v < 230 ? std::min(v + 120, 230) : v; };
    EXPECT_EQ(fadedShown, wxColour(lift(trueColour & 0xFF), lift((trueColour >> 8) & 0xFF), lift(trueColour >> 16)));
    // The contours are drawn over the faded picture.
    EXPECT_EQ(Pixel(shot, View().WorldToClient({60, 140})), wxColour(0, 0, 0));
    // The outline's picture in neutral grey, its background transparent (white material).
    const wxColour cutShown = Pixel(shot, View().WorldToClient({440, 300}));
    EXPECT_EQ(cutShown.Red(), cutShown.Green());
    EXPECT_EQ(cutShown.Blue(), cutShown.Green());
    EXPECT_EQ(Pixel(shot, View().WorldToClient({325, 245})), wxColour(255, 255, 255));
}

// Node editing with the mouse on the display: a Bézier node dragged with the live preview and the
// handles on the screen, and after the release the new shape in the contour and nothing left over.
TEST_F(ViewWindowTest, ABezierNodeDraggedThroughTheWindowShowsItsPreviewAndLandsInTheContour)
{
    // The node and span menus come from the bundle, with the tool's check marks and greying.
    for (int id : {317, 636, 142, 635}) {
        vcContextMenu decided;
        decided.menuId = id;
        decided.removeLastThree = false;
        decided.Check(33052);
        decided.Disable(32811);
        std::map<int, int> commands;
        std::unique_ptr<wxMenu> menu = vcWxContextMenuHost::BuildMenu(decided, commands);
        ASSERT_TRUE(menu) << id;
        int seen = 0;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            const int command = commands.at(item->GetId());
            EXPECT_EQ(item->IsCheckable() && item->IsChecked(), command == 33052) << id;
            EXPECT_EQ(item->IsEnabled(), command != 32811) << id;
            seen += command == 33098;
        }
        EXPECT_EQ(seen, 1) << id;  // every one of them leaves node editing
    }

    vcSnapGrid::SetSnapEnabled(false);
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(60, 60), gePoint2(200, 60));
    c->BezierTo(gePoint2(340, 200), gePoint2(280, 60), gePoint2(340, 120));
    c->LineTo(gePoint2(60, 200));
    c->LineTo(gePoint2(60, 60));
    auto* shape = new vcCadContour(c);
    vcHandleEditTool* tool = EditNodesOf(shape);
    ASSERT_NE(tool, nullptr);
    wxUIActionSimulator mouse;
    auto to = [&](const gePoint2& p) { MouseTo(mouse, p); };
    const gePoint2 node(340, 200);
    to(node);
    EXPECT_EQ(Canvas()->GetShownCursorId(), vcHandleEditTool::cursorHandle);
    PressMouse(mouse);
    for (int step = 1; step <= 4; ++step)
        to(node + gePoint2(step * 20, step * 15));
    ASSERT_TRUE(tool->IsDragMoved());
    EXPECT_GT(View().GetOverlay().GetCount(), 4u);
    const wxImage during = ScreenShot(window, "node_edit_drag.png");
    ASSERT_TRUE(during.IsOk());
    // The dragged node shows at the cursor while the contour itself still ends its curve where it was.
    EXPECT_TRUE(shape->GetContour()->GetSpan(1)->GetEndXY().IsNear({340, 200}, 1e-9));
    mouse.MouseUp();
    ASSERT_TRUE(RunEventsUntil([&] { return !tool->IsMouseCaptured(); }, 3s));
    RunPendingEvents();
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);
    const double pixel = 1.0 / View().GetScale();
    const gePoint2 end = shape->GetContour()->GetSpan(1)->GetEndXY();
    EXPECT_NEAR(end.x, 420, 2 * pixel);
    EXPECT_NEAR(end.y, 260, 2 * pixel);
    EXPECT_TRUE(shape->GetContour()->GetSpan(2)->GetStartXY().IsNear(end, 1e-9));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    ScreenShot(window, "node_edit_after.png");
}

// The tab and measure tools with the mouse on the display: three tabs clicked onto a selected
// rectangle, then a measuring line clicked from one corner to a point beyond it.
TEST_F(ViewWindowTest, TabsClickedOntoARectangleAndAMeasuringLine)
{
    vcSnapGrid::SetSnapEnabled(false);
    auto* rectangle = Rectangle(100, 100, 300, 200);
    doc->GetLayers().GetActiveLayer()->AddObject(rectangle, true);
    doc->GetSelectionList().Add(rectangle, true, false);
    doc->ActivateTool(L"vcToolpathTabTool");
    ASSERT_TRUE(doc->IsToolActive(L"vcToolpathTabTool"));
    RunPendingEvents();

    wxUIActionSimulator mouse;
    auto clickAt = [&](const gePoint2& p) {
        MouseTo(mouse, p);
        mouse.MouseClick();
        RunPendingEvents();
    };
    const gePoint2 tabs[] = {{150, 100}, {300, 160}, {220, 200}};
    for (const gePoint2& p : tabs)
        clickAt(p);
    ASSERT_TRUE(RunEventsUntil([&] { return rectangle->GetTabCount() == 3; }, 3s));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 3);
    EXPECT_TRUE(vcToolpathTab::IsDisplayOn());
    RunPendingEvents();
    const wxImage tabShot = ScreenShot(window, "tab_tool.png");
    ASSERT_TRUE(tabShot.IsOk());
    for (const gePoint2& p : tabs) {
        // Beside the small black mark, the tab's yellow fill.
        const vcPixel at = View().WorldToClient(p);
        EXPECT_EQ(Pixel(tabShot, {at.x + 2, at.y + 2}), wxColour(240, 240, 0)) << p.x;
    }

    // Measuring: leaving the tab tool hides the tabs.
    doc->ActivateTool(L"vcMeasureTool");
    EXPECT_FALSE(vcToolpathTab::IsDisplayOn());
    auto* measure = dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(measure);
    clickAt({100, 100});
    EXPECT_EQ(measure->GetFirstPoint(), gePoint2(100, 100));  // the corner, snapped
    const vcPixel end = View().WorldToClient({420, 330});
    MouseTo(mouse, {420, 330});
    mouse.MouseClick();
    ASSERT_TRUE(RunEventsUntil([&] { return measure->GetState() == vcMeasureTool::stateWaiting; }, 3s));
    RunPendingEvents();
    const wxImage lineShot = ScreenShot(window, "measure_tool.png");
    ASSERT_TRUE(lineShot.IsOk());
    // The dotted line in its colour along the way from the corner to the end.
    const vcPixel start = View().WorldToClient({100, 100});
    int coloured = 0;
    for (int i = 10; i < 90; ++i) {
        const int x = start.x + (end.x - start.x) * i / 100;
        const int y = start.y + (end.y - start.y) * i / 100;
        for (int dy = -1; dy <= 1; ++dy)
            if (Pixel(lineShot, {x, y + dy}) == wxColour(0, 200, 200)) {
                ++coloured;
                break;
            }
    }
    EXPECT_GT(coloured, 20);
    doc->ActivateSelectTool(false, false);
    EXPECT_EQ(View().GetOverlay().GetCount(), 0u);
}

TEST_F(ViewWindowTest, AnEnvelopeCornerDraggedThroughTheWindowBendsTheArtworkAndCanShowTheGrid)
{
    vcSnapGrid::SetSnapEnabled(false);
    // Artwork in the box (100, 100) to (400, 200): a frame, a circle and a zigzag.
    auto* frameShape = new vdContour(0.001);
    frameShape->AddLine(gePoint2(100, 100), gePoint2(400, 100));
    frameShape->LineTo(gePoint2(400, 200));
    frameShape->LineTo(gePoint2(100, 200));
    frameShape->LineTo(gePoint2(100, 100));
    auto* zigzag = new vdContour(0.001);
    zigzag->AddLine(gePoint2(120, 120), gePoint2(160, 180));
    for (int i = 1; i < 6; ++i)
        zigzag->LineTo(gePoint2(160 + 40 * i, i % 2 ? 120 : 180));
    vcCadContour frameObject(frameShape);
    std::unique_ptr<vcCadContour> circle(Circle({340, 150}, 35));
    vcCadContour zigzagObject(zigzag);
    auto* envelope = new vcContourEnvelopeDistorter({&frameObject, circle.get(), &zigzagObject}, 0.05, 0);
    ASSERT_NE(envelope->GetMapping(), nullptr);
    vcHandleEditTool* tool = EditNodesOf(envelope);
    ASSERT_NE(tool, nullptr);
    wxUIActionSimulator mouse;
    auto to = [&](const gePoint2& p) { MouseTo(mouse, p); };
    auto dragCorner = [&](const std::string& shot) {
        const gePoint2 corner(400, 200);
        to(corner);
        EXPECT_EQ(Canvas()->GetShownCursorId(), vcHandleEditTool::cursorHandle);
        // This drag keeps a fixed pace: with the events only settled between its steps the tool
        // sees no drag here, for a reason not found yet.
        mouse.MouseDown();
        RunEventsFor(60ms);
        for (int step = 1; step <= 4; ++step) {
            to(corner + gePoint2(step * 10, step * 20));
            RunEventsFor(60ms);
        }
        EXPECT_TRUE(tool->IsDragMoved());
        const size_t items = View().GetOverlay().GetCount();
        EXPECT_TRUE(ScreenShot(window, shot).IsOk());
        // Mid-drag the artwork itself is still where it was.
        EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({400, 200}, 1e-9));
        mouse.MouseUp();
        EXPECT_TRUE(RunEventsUntil([&] { return !tool->IsMouseCaptured(); }, 3s));
        RunPendingEvents();
        return items;
    };
    const size_t plain = dragCorner("envelope_drag.png");
    const double pixel = 1.0 / View().GetScale();
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({440, 280}, 3 * pixel));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);

    // Undone and dragged again with the mapping grid shown: eighteen lines more on the overlay.
    doc->EditUndo();
    RunPendingEvents();
    auto* restored = dynamic_cast<vcContourEnvelopeDistorter*>(doc->GetSelectionList().IsEmpty()
                                                                   ? nullptr
                                                                   : doc->GetSelectionList().GetHead());
    if (!restored) {
        for (vcCadObject* o : doc->GetLayers().GetActiveLayer()->GetObjects().ToVector())
            restored = restored ? restored : dynamic_cast<vcContourEnvelopeDistorter*>(o);
        ASSERT_NE(restored, nullptr);
        doc->GetSelectionList().Add(restored, true, false);
        RunPendingEvents();
    }
    envelope = restored;
    envelope->SetShowGrid(true);
    ASSERT_NE(tool->GetHandles(), nullptr);
    const size_t withGrid = dragCorner("envelope_drag_grid.png");
    EXPECT_EQ(withGrid, plain + 18);
    ScreenShot(window, "envelope_after.png");
}

}  // namespace vcCadViewWindow_test
