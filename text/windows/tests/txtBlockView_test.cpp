// Text blocks in the drawing view's window on the virtual display: a two-line block in DejaVu Sans
// and one in a shipped single-line font, as the user sees them.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcSelectionList.h"
#include "text/windows/vcTxtKernTool.h"
#include "text/txtBramlexFont.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/txtTtfFont.h"
#include "text/windows/txtArcText.h"
#include "text/windows/txtBlock.h"
#include "tools/mcMachineProperties.h"
#include "util/controls/tests/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Dark pixels of the shot inside the world box.
int DarkPixels(const wxImage& shot, vcCadViewWindow* window, const geBox2& box)
{
    vcCadView& view = window->GetView();
    const wxPoint canvas = window->GetCanvas()->GetScreenPosition() - window->GetScreenPosition();
    const vcPixel a = view.WorldToClient(box.Min());
    const vcPixel b = view.WorldToClient(box.Max());
    int dark = 0;
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            const int sx = canvas.x + x;
            const int sy = canvas.y + y;
            if (sx < 0 || sy < 0 || sx >= shot.GetWidth() || sy >= shot.GetHeight())
                continue;
            if (shot.GetRed(sx, sy) < 80 && shot.GetGreen(sx, sy) < 80 && shot.GetBlue(sx, sy) < 80)
                ++dark;
        }
    return dark;
}

// Pixels of the shot with exactly the colour inside the world box.
int ColouredIn(const wxImage& shot, vcCadViewWindow* window, const geBox2& box, int r, int g, int b)
{
    const wxPoint canvas = window->GetCanvas()->GetScreenPosition() - window->GetScreenPosition();
    const vcPixel a = window->GetView().WorldToClient(box.Min());
    const vcPixel c = window->GetView().WorldToClient(box.Max());
    int n = 0;
    for (int y = std::min(a.y, c.y); y <= std::max(a.y, c.y); ++y)
        for (int x = std::min(a.x, c.x); x <= std::max(a.x, c.x); ++x) {
            const int sx = canvas.x + x, sy = canvas.y + y;
            if (sx >= 0 && sy >= 0 && sx < shot.GetWidth() && sy < shot.GetHeight() && shot.GetRed(sx, sy) == r &&
                shot.GetGreen(sx, sy) == g && shot.GetBlue(sx, sy) == b)
                ++n;
        }
    return n;
}

// Pixels of the shot with exactly the colour, within a few pixels of a world point.
int ColouredNear(const wxImage& shot, vcCadViewWindow* window, const gePoint2& p, int r, int g, int b)
{
    const wxPoint canvas = window->GetCanvas()->GetScreenPosition() - window->GetScreenPosition();
    const vcPixel c = window->GetView().WorldToClient(p);
    int n = 0;
    for (int y = c.y - 4; y <= c.y + 4; ++y)
        for (int x = c.x - 4; x <= c.x + 4; ++x) {
            const int sx = canvas.x + x, sy = canvas.y + y;
            if (sx >= 0 && sy >= 0 && sx < shot.GetWidth() && sy < shot.GetHeight() && shot.GetRed(sx, sy) == r &&
                shot.GetGreen(sx, sy) == g && shot.GetBlue(sx, sy) == b)
                ++n;
        }
    return n;
}

// A 600 x 400 mm job's document with one layer.
std::unique_ptr<BramlexCadDoc> NewJob()
{
    if (!GetJobMaterialBlock().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0))
        return nullptr;
    auto doc = std::make_unique<BramlexCadDoc>();
    doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
    doc->GetLayers().EnsureActiveLayer();
    return doc;
}

// The view's window in a frame, shown and painted once.
vcCadViewWindow* ShowView(BramlexCadDoc* doc, wxFrame*& frame)
{
    frame = new StandInFrame();
    frame->SetClientSize(720, 520);
    auto* window = new vcCadViewWindow(frame, doc);
    frame->SendSizeEvent();
    frame->Show();
    if (!RunEventsUntil([&] { return window->GetCanvas()->GetSceneRenderCount() > 0; }))
        return nullptr;
    RunPendingEvents();
    return window;
}

}  // namespace

TEST(txtBlockView, TrueTypeAndSingleLineTextInTheDrawingView)
{
    auto doc = NewJob();
    ASSERT_TRUE(doc);
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();

    txtTtfFont dejaVu(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    ASSERT_FALSE(dejaVu.IsInvalid());
    auto* sans = new txtBlock(L"Zentu text\nSecond line", &dejaVu, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    sans->Transform(geMatrix3::Translation(gePoint2(40.0, 330.0)) * geMatrix3::Scaling(gePoint2(40.0, 40.0)));

    txtBramlexFontInfoList fonts;
    ASSERT_TRUE(fonts.ScanFolder(L"" ZENTU_FONTS_DIR, false));
    std::unique_ptr<txtBramlexFont> hershey(fonts.CreateFont(L"Hershey Sans", 1.0));
    ASSERT_TRUE(hershey && !hershey->IsInvalid());
    auto* stroke = new txtBlock(L"Single line 1234", hershey.get(), 0.0, 0.0, gePoint2(1.0, 0.0), false);
    stroke->Transform(geMatrix3::Translation(gePoint2(40.0, 80.0)) * geMatrix3::Scaling(gePoint2(40.0, 40.0)));
    layer->AddObject(sans, false);
    layer->AddObject(stroke, false);
    const geBox2 sansBox = sans->GetBounds();
    const geBox2 strokeBox = stroke->GetBounds();
    EXPECT_NEAR(sansBox.maxY, 370.0, 0.5);  // "Z" is one cap height, 40, above the baseline
    EXPECT_LT(sansBox.minY, 330.0 - 60.0);  // the second line sits 1.5 sizes lower
    EXPECT_GT(strokeBox.GetWidth(), 300.0);

    wxFrame* frame = nullptr;
    vcCadViewWindow* window = ShowView(doc.get(), frame);
    ASSERT_TRUE(window);
    window->GetView().Redraw(true);
    const wxImage shot = CaptureWindow(window, "text_blocks.png");
    ASSERT_TRUE(shot.IsOk());
    // Both blocks are drawn in black on the white material; the space between them stays white.
    EXPECT_GT(DarkPixels(shot, window, sansBox), 200);
    EXPECT_GT(DarkPixels(shot, window, strokeBox), 100);
    EXPECT_EQ(DarkPixels(shot, window, geBox2(gePoint2(40.0, 150.0), gePoint2(500.0, 230.0))), 0);

    frame->Destroy();
    RunPendingEvents();
    doc.reset();
    GetJobMaterialBlock().ClearBox();
}

TEST(txtBlockView, OneLineOfDejaVuSansBentOverAnArcByItsTopHandle)
{
    auto doc = NewJob();
    ASSERT_TRUE(doc);
    txtTtfFont dejaVu(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    ASSERT_FALSE(dejaVu.IsInvalid());
    auto* text = new txtBlock(L"Zentu on an arc", &dejaVu, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    ASSERT_TRUE(text->LayoutAtAnchor(40.0, gePoint2(120.0, 150.0), 0));
    doc->GetLayers().GetActiveLayer()->AddObject(text, false);
    doc->GetSelectionList().Add(text, true, false);

    wxFrame* frame = nullptr;
    vcCadViewWindow* window = ShowView(doc.get(), frame);
    ASSERT_TRUE(window);
    doc->ActivateTool(L"vcTextEditTool");
    ASSERT_TRUE(text->HasArcText());
    txtArcText& arc = *text->GetArcText();

    // The top handle dragged up with the mouse, as a person does it.
    vcCadView& view = window->GetView();
    const vcPixel from = view.WorldToClient(arc.GetHandlePoint(txtArcText::top));
    const wxPoint start = window->GetCanvas()->ClientToScreen(wxPoint(from.x, from.y));
    wxUIActionSimulator sim;
    sim.MouseMove(start);
    RunPendingEvents();
    sim.MouseDown();
    RunPendingEvents();
    for (int step = 1; step <= 8; ++step) {
        sim.MouseMove(start + wxPoint(0, -12 * step));
        RunPendingEvents();
    }
    sim.MouseUp();
    ASSERT_TRUE(RunEventsUntil([&] { return doc->GetUndoManager().GetUndoCount() > 0; }, 2s));
    EXPECT_EQ(doc->GetUndoManager().PeekUndo()->GetKind(), vcTxtKernTool::KindArc);
    ASSERT_GT(arc.GetRadius(), 0.0);
    EXPECT_FALSE(arc.IsInside());

    view.Redraw(true);
    RunPendingEvents();
    const wxImage shot = CaptureWindow(window, "text_on_arc.png");
    ASSERT_TRUE(shot.IsOk());
    // The bent text in the kerning tool's magenta highlight and its handles in their colours:
    // green over the top, red at the outer corners, blue at the inner ones. The text's start
    // stayed on the line it was written on.
    EXPECT_GT(ColouredIn(shot, window, text->GetBounds(), 255, 0, 255), 300);
    EXPECT_NEAR(text->GetLine(0)->GetStartPoint().y, 150.0, 1e-6);
    EXPECT_GT(ColouredNear(shot, window, arc.GetHandlePoint(txtArcText::top), 0, 200, 0), 10);
    EXPECT_GT(ColouredNear(shot, window, arc.GetHandlePoint(txtArcText::outerStart), 200, 0, 0), 10);
    EXPECT_GT(ColouredNear(shot, window, arc.GetHandlePoint(txtArcText::innerEnd), 0, 0, 200), 10);

    frame->Destroy();
    RunPendingEvents();
    doc.reset();
    GetJobMaterialBlock().ClearBox();
}
