// A picture imported into the open job through the program's own file question, answered with
// real keys (openbox, xdotool) as a person types a path into it. Every wait is bounded: a question
// that never shows or never takes the keys fails the test with the reason and is closed.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/process.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ModalWatchdog.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace MainFramePicture_test {

using namespace std::chrono_literals;

namespace {

constexpr const char* kQuestionTitle = "Import a picture";

// The person at the keys, as a process of its own (the question holds the program's event loop
// until it is answered): finds the question by its name, opens the chooser's location field
// (Ctrl+L), types the path and presses Return. Each step has its limit; the last line written to
// the status file says how far it came.
constexpr const char* kAnswerScript = R"(title=$1; path=$2; status=$3
say() { echo "$1" > "$status"; }
say "looking for the question"
w=$(timeout 40 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
if [ -z "$w" ]; then say "the question '$title' did not show within 40 s"; exit 1; fi
timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1
sleep 0.7
timeout 5 xdotool key --clearmodifiers ctrl+l || { say "Ctrl+L did not go"; exit 1; }
sleep 0.5
timeout 30 xdotool type --delay 15 "$path" || { say "typing the path did not finish"; exit 1; }
sleep 0.7
timeout 5 xdotool key --clearmodifiers Return || { say "Return did not go"; exit 1; }
say "answered"
)";

std::vector<vcCadBitmap*> Bitmaps(BramlexCadDoc& doc)
{
    std::vector<vcCadBitmap*> found;
    for (vcCadLayer* layer : doc.GetLayers().GetLayers())
        for (vcCadObject* o : layer->GetObjects().ToVector())
            if (auto* b = dynamic_cast<vcCadBitmap*>(o))
                found.push_back(b);
    return found;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    // The job and the window go whatever the test's outcome, so the next test starts without them.
    struct CloseAll {
        MainFrame* frame;
        ~CloseAll()
        {
            while (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
                job->SetModifiedFlag(false);
                GetBramlexApp().CloseDocument(job);
            }
            RunPendingEvents();
            frame->Destroy();
            RunPendingEvents();
            utSetProfileName(L"");
        }
    } closeAll{frame};
    frame->Show();
    RunPendingEvents();
    ASSERT_TRUE(frame->NewJob());
    if (utTaskPanelDlg* form = frame->GetStartupToolbox()->GetForm()) {
        wxCommandEvent ok(wxEVT_BUTTON, 1);
        form->GetEventHandler()->ProcessEvent(ok);
        RunPendingEvents();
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
    const std::string status = (tmp.Path() / "keys.txt").string();

    // The keys start first and wait for the question; the command then asks it. True once the
    // command has run and done is true; false, having said why, when the question stayed open.
    const auto importByKeys = [&](const std::string& file, const std::function<bool()>& done) {
        const char* const argv[] = {"sh", "-c", kAnswerScript, "sh", kQuestionTitle, file.c_str(), status.c_str(),
                                    nullptr};
        const long keys = wxExecute(argv, wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
        EXPECT_GT(keys, 0);
        if (keys <= 0)
            return false;
        ModalWatchdog watchdog;
        watchdog.StartOnce(60000);
        bool asked = false;
        frame->CallAfter([frame, &asked] {
            wxCommandEvent event(wxEVT_MENU, 33125);
            frame->ProcessWindowEvent(event);
            asked = true;
        });
        const bool finished = RunEventsUntil([&] { return watchdog.fired || (asked && done()); }, 75s);
        watchdog.Stop();
        if (wxProcess::Exists(static_cast<int>(keys)))
            wxKill(keys, wxSIGKILL, nullptr, wxKILL_CHILDREN);
        EXPECT_FALSE(watchdog.fired) << "the file question was still open after 60 s and was closed; the keys: "
                                     << ReadAll(status);
        EXPECT_TRUE(finished) << "the import did not end; the keys: " << ReadAll(status);
        return finished && !watchdog.fired;
    };
    ASSERT_TRUE(importByKeys(path, [&] { return !Bitmaps(*doc).empty(); })) << "no picture in the job";
    ASSERT_EQ(Bitmaps(*doc).size(), 1u);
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
    // The screen is read over the drawing (the maximised frame reaches a pixel past the screen).
    wxWindow* drawing = frame->GetActiveMdiView();
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(CaptureWindow(drawing, "picture_imported.png").IsOk());

    // A GIF of 120 x 90 whose frame gives an LZW code size of 49 (GIF allows 2 to 8) once ended
    // the program in the toolkit's decoder: now it is refused with its name and reason, and the
    // job keeps the picture placed before.
    std::vector<char> gif = {'G', 'I', 'F', '8', '7', 'a', 120, 0, 90, 0, char(0x80), 0, 0, 0, 0, 0, char(255),
                             char(255), char(255), 0x2C, 0, 0, 0, 0, 120, 0, 90, 0, 0, 49, char(149)};
    for (int i = 0; i < 149; ++i)
        gif.push_back(static_cast<char>(i * 37 + 11));
    gif.push_back(0);
    gif.push_back(0x3B);
    ASSERT_EQ(gif.size(), 182u);
    const std::string damaged = (tmp.Path() / "damaged.gif").string();
    std::ofstream(damaged, std::ios::binary).write(gif.data(), static_cast<std::streamsize>(gif.size()));
    utScopedMessageResponder boxes;
    ASSERT_TRUE(importByKeys(damaged, [&] { return !boxes.Shown().empty(); })) << "no message for the damaged GIF";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::wstring said = boxes.Shown()[0].text;
    EXPECT_NE(said.find(L"damaged.gif"), std::wstring::npos) << said;
    EXPECT_NE(said.find(L"LZW code size"), std::wstring::npos) << said;
    EXPECT_EQ(GetActiveCadDoc(), doc);
    EXPECT_EQ(Bitmaps(*doc).size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(frame->IsShownOnScreen());
}

}  // namespace MainFramePicture_test
