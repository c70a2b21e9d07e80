// A picture imported into the open job through the program's own file question, answered with
// real keys (openbox, xdotool) as a person types a path into it.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/utils.h>



#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/FrameCapture.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"
#include "tools/mcMaterialBlock.h"
#include "app/BramlexApp.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

std::vector<vcCadBitmap*> Bitmaps(BramlexCadDoc& doc)
{
    std::vector<vcCadBitmap*> found;
    for (vcCadLayer* layer : doc.GetLayers().GetLayers())
        for (vcCadObject* o : layer->GetObjects().ToVector())
            if (auto* b = dynamic_cast<vcCadBitmap*>(o))
                found.push_back(b);
    return found;
}

}  // namespace

TEST(MainFramePicture, TheImportQuestionAnsweredByKeysPlacesThePictureOnTheMaterial)
{
    utTempFolder tmp;
    utScopedEnv config("XDG_CONFIG_HOME", tmp.Path().string());
    utSetProfileName(L"ZentuV1");
    LoadTestLanguageBundle();
    GuiWindowManager manager;
    ASSERT_TRUE(GuiWindowManager::Running());
    auto* frame = new MainFrame;
    frame->Show();
    RunEventsFor(300ms);
    ASSERT_TRUE(frame->NewJob());
    if (utTaskPanelDlg* form = frame->GetStartupToolbox()->GetForm()) {
        wxCommandEvent ok(wxEVT_BUTTON, 1);
        form->GetEventHandler()->ProcessEvent(ok);
        RunEventsFor(200ms);
    }
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);

    // 600 x 300 pixels at 300 dpi: two inches by one.
    wxImage picture(600, 300);
    picture.SetRGB(wxRect(0, 0, 600, 300), 30, 90, 200);
    picture.SetRGB(wxRect(100, 50, 200, 100), 250, 200, 0);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 300);
    const std::string path = (tmp.Path() / "scan.png").string();
    ASSERT_TRUE(picture.SaveFile(wxString(path), wxBITMAP_TYPE_PNG));

    // The command asks; a person types the path into the question and presses Enter.
    frame->CallAfter([frame] {
        wxCommandEvent event(wxEVT_MENU, 33125);
        frame->ProcessWindowEvent(event);
    });
    // The keys come from a process of their own: the question holds the event loop until it is
    // answered. The path is typed into the question, then Enter.
    const std::string keys = "xdotool search --sync --name 'Import a picture' windowactivate --sync %1 sleep 0.5 "
                             "type --delay 30 '" + path + "'; sleep 1; xdotool key Return";
    ASSERT_GT(wxExecute(wxString::FromUTF8("sh -c \"" + keys + "\""), wxEXEC_ASYNC), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return Bitmaps(*doc).size() == 1; }, 30s));
    vcCadBitmap* bitmap = Bitmaps(*doc)[0];
    EXPECT_EQ(bitmap->GetPixelWidth(), 600);
    const geBox2 frameBox = bitmap->GetFrame()->GetBounds();
    const geBox2 material = doc->GetMaterialBounds();
    const double k = GetJobMaterialBlock().IsMetric() ? 25.4 : 1.0;
    double w = 2 * k, h = 1 * k;
    const double fit = std::min({1.0, material.GetWidth() / w, material.GetHeight() / h});
    w *= fit;
    h *= fit;
    EXPECT_NEAR(frameBox.GetWidth(), w, 1e-9);
    EXPECT_NEAR(frameBox.GetHeight(), h, 1e-9);
    EXPECT_NEAR(frameBox.minX + w / 2, (material.minX + material.maxX) / 2, 1e-9);
    EXPECT_TRUE(bitmap->IsSelected());
    EXPECT_TRUE(doc->IsModified());
    CaptureFrame(frame, "picture_imported.png");

    doc->SetModifiedFlag(false);
    while (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc())
        GetBramlexApp().CloseDocument(job);
    RunEventsFor(50ms);
    frame->Destroy();
    RunEventsFor(50ms);
    utSetProfileName(L"");
}
