// Text blocks in the drawing view's window on the virtual display: a two-line block in DejaVu Sans
// and one in a shipped single-line font, as the user sees them.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCadViewCanvas.h"
#include "drawing/vcCadViewWindow.h"
#include "text/txtBramlexFont.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/txtTtfFont.h"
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

}  // namespace

TEST(txtBlockView, TrueTypeAndSingleLineTextInTheDrawingView)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
    auto doc = std::make_unique<BramlexCadDoc>();
    doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
    doc->GetLayers().EnsureActiveLayer();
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

    auto* frame = new StandInFrame();
    frame->SetClientSize(720, 520);
    auto* window = new vcCadViewWindow(frame, doc.get());
    frame->SendSizeEvent();
    frame->Show();
    ASSERT_TRUE(RunEventsUntil([&] { return window->GetCanvas()->GetSceneRenderCount() > 0; }));
    RunEventsFor(100ms);
    window->GetView().Redraw(true);
    const wxImage shot = CaptureWindow(window, "text_blocks.png");
    ASSERT_TRUE(shot.IsOk());
    // Both blocks are drawn in black on the white material; the space between them stays white.
    EXPECT_GT(DarkPixels(shot, window, sansBox), 200);
    EXPECT_GT(DarkPixels(shot, window, strokeBox), 100);
    EXPECT_EQ(DarkPixels(shot, window, geBox2(gePoint2(40.0, 150.0), gePoint2(500.0, 230.0))), 0);

    frame->Destroy();
    RunEventsFor(50ms);
    doc.reset();
    GetJobMaterialBlock().ClearBox();
}
