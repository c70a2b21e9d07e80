// The trace form and command on two pictures made to be hard: a million specks, and a thousand
// stripes one pixel wide. The form's preview and the command each end within seconds or stop at
// the most contours with a message, and the process never holds as much as a gigabyte for them.
// The command under the program's bar on 180,000 specks ends within seconds, and its Cancel leaves
// the job as it was.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdPictureTrace.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadLayer.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/tests/XScreenshot.h"
#include "forms/uiTracePictureDialog.h"
#include "platform/Sanitizers.h"
#include "platform/ThisProcess.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/uiProgressBar.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "util/utMessagePresenter.h"
#include "util/utProgressBar.h"

namespace TracePictureLoad_test {

namespace {

// A black-and-white picture of the size given, black where ink says.
std::unique_ptr<vcCadBitmap> Picture(int width, int height, const std::function<bool(int, int)>& ink)
{
    auto* image = new utImage;
    if (!image->Create(width, height, 8))
        return nullptr;
    const uint8_t palette[] = {255, 255, 255, 0, 0, 0, 0, 0};
    image->SetPalette(palette, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(x, y))
                image->SetPixelIndex(x, y, 1);
    auto bitmap = std::make_unique<vcCadBitmap>();
    if (!bitmap->SetImage(image, {0, 0}, 400, 400 * static_cast<double>(height) / width))
        return nullptr;
    return bitmap;
}

class TracePictureLoad : public ::testing::Test {
protected:
    TracePictureLoad()
    {
        LoadTestLanguageBundle();
        m_frame = new MainFrame;
        // The program's main window: the status bar where the command's bar goes.
        GetAppServices().SetMainWnd(utHandleOf(m_frame));
        m_frame->Show();
        RunPendingEvents();
        EXPECT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        if (utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm()) {
            wxCommandEvent ok(wxEVT_BUTTON, 1);
            form->GetEventHandler()->ProcessEvent(ok);
        }
        RunPendingEvents();
        doc = GetActiveCadDoc();
    }
    ~TracePictureLoad() override
    {
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        GetAppServices().SetMainWnd(nullptr);
        m_frame->Destroy();
        RunPendingEvents();
    }

    MainFrame* m_frame = nullptr;
    BramlexCadDoc* doc = nullptr;
    utScopedMessageResponder boxes;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(TracePictureLoad, TheSpecksAndTheStripesEndWithinSecondsAndUnderAGigabyte)
{
    ASSERT_TRUE(doc);
    struct Case {
        const char* name;
        int size;
        std::function<bool(int, int)> ink;
        bcdTraceOutcome outcome;
        int outlines;  // of the preview, when it ends whole
    };
    const Case cases[] = {
        // 2 x 2 dots on a 4-pixel grid: a million outlines, past the most a trace makes.
        {"a million specks", 4000, [](int x, int y) { return x % 4 < 2 && y % 4 < 2; }, bcdTraceOutcome::TooMany, 0},
        // A thousand dark stripes one pixel wide, the length of the picture.
        {"a thousand stripes", 2000, [](int, int y) { return y % 2 == 0; }, bcdTraceOutcome::Added, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<vcCadBitmap> picture = Picture(c.size, c.size, c.ink);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(ResetPeakResident());
        const long before = PeakResidentKilobytes();

        // The form's preview.
        auto start = std::chrono::steady_clock::now();
        double previewSeconds = 0;
        imgTraceSettings settings;
        {
            uiTracePictureDialog dialog(m_frame, *picture);
            dialog.Show();
            ASSERT_TRUE(RunEventsUntil([&] { return !dialog.IsTracing(); }, std::chrono::seconds(30)))
                << "the preview did not end within 30 s";
            previewSeconds = SecondsSince(start);
            const imgPictureTraceResult& preview = dialog.GetPreview();
            auto* summary = dynamic_cast<wxStaticText*>(dialog.FindWindow(uiTracePictureDialog::IdSummary));
            ASSERT_TRUE(summary);
            if (c.outcome == bcdTraceOutcome::TooMany) {
                EXPECT_TRUE(preview.overLimit);
                EXPECT_FALSE(preview.contours);
                EXPECT_TRUE(summary->GetLabel().StartsWith("Stopped at 200,000 contours")) << summary->GetLabel();
                EXPECT_FALSE(dialog.FindWindow(uiTracePictureDialog::IdApply)->IsEnabled());
                SaveScreenshot(&dialog, "forms_trace_picture_stopped.png");
            } else {
                EXPECT_EQ(preview.outlines, c.outlines);
                EXPECT_EQ(preview.holes, 0);
            }
            settings = uiTracePictureDialog::WithLimits(dialog.GetSettings());
        }

        // The command, under the program's bar.
        start = std::chrono::steady_clock::now();
        int made = 0;
        bcdTraceOutcome outcome;
        {
            std::unique_ptr<utProgressBar> progress = BramlexCadDoc::GetShell().CreateCancellableProgressBar(L"Tracing");
            outcome = bcdAddTracedPicture(*doc, *picture, settings, progress.get(), &made);
        }
        const double commandSeconds = SecondsSince(start);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(made, c.outlines);
        // Apply's word on it: the limits past which nothing was added, or nothing at all.
        boxes.Clear();
        uiTracePictureDialog::TellOutcome(outcome, settings);
        const std::vector<utMessageRecord> said = boxes.Shown();
        if (c.outcome == bcdTraceOutcome::TooMany) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].text.find(L"more than 200,000 contours or 2,000,000 spans"), std::wstring::npos) << said[0].text;
        } else {
            EXPECT_TRUE(said.empty());
        }
        const long peak = PeakResidentKilobytes();
        std::printf("%s: preview %.2f s, command %.2f s, peak %ld MB (%ld MB before)\n", c.name, previewSeconds,
                    commandSeconds, peak / 1024, before / 1024);
        // A few seconds on a quiet machine; the bound leaves room for a busy one.
        EXPECT_LT(previewSeconds, 15);
        EXPECT_LT(commandSeconds, 15);
#if ZENTU_ADDRESS_SANITIZER
        // AddressSanitizer's shadow and quarantine hold hundreds of megabytes of their own before
        // the trace begins: there the bound is on what the trace adds.
        EXPECT_LT(peak - before, 512L * 1024) << "kilobytes";
#else
        EXPECT_LT(peak, 1024L * 1024) << "kilobytes";
#endif
        doc->SetModifiedFlag(false);
    }
}

// 425 x 425 isolated specks, 180,625 outlines each fitted and reported to the program's bar on its
// own: the command ends within seconds (minutes when each report repainted the status bar).
TEST_F(TracePictureLoad, ApplyOfOneHundredEightyThousandSpecksEndsWithinSeconds)
{
    ASSERT_TRUE(doc);
    std::unique_ptr<vcCadBitmap> picture = Picture(1700, 1700, [](int x, int y) { return x % 4 < 2 && y % 4 < 2; });
    ASSERT_TRUE(picture);
    const auto start = std::chrono::steady_clock::now();
    int made = 0;
    bcdTraceOutcome outcome;
    {
        std::unique_ptr<utProgressBar> progress = BramlexCadDoc::GetShell().CreateCancellableProgressBar(L"Tracing");
        auto* bar = dynamic_cast<uiProgressBar*>(progress.get());
        ASSERT_TRUE(bar && bar->GetControl() && bar->GetControl()->GetWindow()) << "the bar is in the status bar";
        outcome = bcdAddTracedPicture(*doc, *picture, uiTracePictureDialog::WithLimits(imgTraceSettings{}),
                                      progress.get(), &made);
    }
    const double seconds = SecondsSince(start);
    std::printf("180,625 specks: command %.2f s\n", seconds);
    EXPECT_EQ(outcome, bcdTraceOutcome::Added);
    EXPECT_EQ(made, 425 * 425);
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    EXPECT_LT(seconds, 90);  // an instrumented build runs several times slower
#else
    EXPECT_LT(seconds, 15);  // 3 s on a quiet machine; the bound leaves room for a busy one
#endif
    doc->SetModifiedFlag(false);
}

// Cancel on the command's bar, clicked while the specks are fitted: nothing is added, no layer, no
// step to undo, and the job is not marked changed.
TEST_F(TracePictureLoad, CancelOnTheBarLeavesTheJobAsItWas)
{
    ASSERT_TRUE(doc);
    std::unique_ptr<vcCadBitmap> picture = Picture(1700, 1700, [](int x, int y) { return x % 4 < 2 && y % 4 < 2; });
    ASSERT_TRUE(picture);
    doc->SetModifiedFlag(false);
    const int layers = doc->GetLayers().GetLayerCount();
    const int undo = doc->GetUndoManager().GetUndoCount();
    std::unique_ptr<utProgressBar> progress = BramlexCadDoc::GetShell().CreateCancellableProgressBar(L"Tracing");
    auto* bar = dynamic_cast<uiProgressBar*>(progress.get());
    ASSERT_TRUE(bar && bar->GetControl() && bar->GetControl()->GetCancelButton());
    // The click waits in the queue until the trace's bar lets the events run.
    wxWeakRef<uiCancelButton> cancel = bar->GetControl()->GetCancelButton();
    wxTheApp->CallAfter([cancel] {
        if (cancel)
            cancel->SetPressed();
    });
    const auto start = std::chrono::steady_clock::now();
    int made = -1;
    EXPECT_EQ(bcdAddTracedPicture(*doc, *picture, imgTraceSettings{}, progress.get(), &made),
              bcdTraceOutcome::Cancelled);
    EXPECT_LT(SecondsSince(start), 5);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layers);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo);
    EXPECT_FALSE(doc->IsModified());
}

// Once traced, the outlines go into the job with the bar's Cancel gone; a press seen up to that
// moment still adds nothing.
TEST_F(TracePictureLoad, TheBarDropsCancelBeforeTheOutlinesGoIntoTheJob)
{
    ASSERT_TRUE(doc);
    std::unique_ptr<vcCadBitmap> picture =
        Picture(100, 20, [](int x, int y) { return y >= 5 && y < 15 && (x % 40) >= 5 && (x % 40) < 15; });
    ASSERT_TRUE(picture);
    struct Bar : utProgressBar {
        bool pressedAtTheEnd = false;
        int drops = 0;
        bool SetPercent(int) override { return true; }
        bool Update() override { return true; }
        bool IsCancelled() override { return false; }
        bool DropCancel() override
        {
            ++drops;
            return pressedAtTheEnd;
        }
        bool SetText(const std::wstring&, bool) override { return true; }
    };
    const int layers = doc->GetLayers().GetLayerCount();
    for (const bool pressed : {true, false}) {
        Bar bar;
        bar.pressedAtTheEnd = pressed;
        int made = -1;
        EXPECT_EQ(bcdAddTracedPicture(*doc, *picture, imgTraceSettings{}, &bar, &made),
                  pressed ? bcdTraceOutcome::Cancelled : bcdTraceOutcome::Added);
        EXPECT_EQ(bar.drops, 1);
        EXPECT_EQ(made, pressed ? 0 : 3);
        EXPECT_EQ(doc->GetLayers().GetLayerCount(), pressed ? layers : layers + 1);
    }
}

// Just under the most contours a trace makes: 447 x 447 specks, 199,809 outlines. The form draws
// their preview at once when it comes, not for seconds at every paint.
TEST_F(TracePictureLoad, TheTracedOutlinesShowTheirSizeAndCountInTheStatusBar)
{
    ASSERT_TRUE(doc);
    // Three squares of 10 pixels side by side in a picture 400 mm wide.
    std::unique_ptr<vcCadBitmap> picture =
        Picture(100, 20, [](int x, int y) { return y >= 5 && y < 15 && (x % 40) >= 5 && (x % 40) < 15; });
    ASSERT_TRUE(picture);
    m_frame->SetStatusText("", 2);
    imgTraceSettings settings;
    int made = 0;
    ASSERT_EQ(bcdAddTracedPicture(*doc, *picture, settings, nullptr, &made), bcdTraceOutcome::Added);
    EXPECT_EQ(made, 3);
    const wxString status = m_frame->GetStatusBar()->GetStatusText(2);
    EXPECT_TRUE(status.Contains("S:3")) << status;
    EXPECT_TRUE(status.StartsWith("W:")) << status;
}

TEST_F(TracePictureLoad, APreviewOfTwoHundredThousandOutlinesPaintsAtOnce)
{
    std::unique_ptr<vcCadBitmap> picture = Picture(1788, 1788, [](int x, int y) { return x % 4 < 2 && y % 4 < 2; });
    ASSERT_TRUE(picture);
    uiTracePictureDialog dialog(m_frame, *picture);
    dialog.Show();
    ASSERT_TRUE(RunEventsUntil([&] { return !dialog.IsTracing(); }, std::chrono::seconds(60)));
    ASSERT_EQ(dialog.GetPreview().outlines, 447 * 447);
    wxWindow* preview = dialog.FindWindow(uiTracePictureDialog::IdPreview);
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint == 0 ? "the first paint" : "a paint again");
        const auto start = std::chrono::steady_clock::now();
        preview->Refresh();
        preview->Update();
        EXPECT_LT(SecondsSince(start), 0.5);
    }
    SaveScreenshot(&dialog, "forms_trace_picture_specks.png");
}

}  // namespace TracePictureLoad_test
