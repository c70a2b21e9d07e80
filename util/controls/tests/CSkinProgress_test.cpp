#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "util/utAppServices.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/uiInputHold.h"
#include "util/controls/uiFileLoadSaveProgress.h"
#include "util/controls/uiProgressBar.h"
#include "util/controls/utWxWindowHandle.h"

TEST(CSkinProgress, PercentIsClampedAndShownInThePane)
{
    StandInFrame frame;
    {
        CSkinProgress bar(L"Calculating", 100, 1, false);
        ASSERT_TRUE(bar.GetWindow());
        EXPECT_TRUE(bar.SetPercent(-5));
        EXPECT_EQ(bar.GetModel().GetPos(), 0);
        EXPECT_TRUE(bar.SetPercent(250));
        EXPECT_EQ(bar.GetModel().GetPos(), 100);
        // A step right after a drawn one waits for the next: this one comes after a pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::StepPaintMs + 5));
        bar.SetPercent(37);
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Calculating (37%)");
        // The bar sits to the right of the text, inside pane 0.
        wxRect pane;
        frame.GetStatusBar()->GetFieldRect(0, pane);
        wxRect r = bar.GetWindow()->GetRect();
        EXPECT_GT(r.x, pane.x + 2);
        EXPECT_EQ(r.GetRight(), pane.GetRight());
        RunPendingEvents();
        EXPECT_EQ(bar.GetDrawnExtents(), bar.GetModel().ComputeExtents(r.width, bar.GetCellWidth()));
    }
    // The idle text comes back when the bar goes.
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Ready");
}

// Steps without pumping (an undo) draw at once, the status text with them, but a fast run of them
// draws at most one every StepPaintMs; every step still moves the position, and the full bar and a
// step after a pause are drawn at once. (SetPercent draws the same way, and pumps when due.)
TEST(CSkinProgress, AFastRunOfStepsDrawsSeldomButKeepsEachPositionAndDrawsTheEnd)
{
    StandInFrame frame;
    RunPendingEvents();
    CSkinProgress bar(L"Undoing", 100, 1, false);
    ASSERT_TRUE(bar.GetWindow());
    wxStatusBar* status = frame.GetStatusBar();
    const auto modelExtents = [&] {
        return bar.GetModel().ComputeExtents(bar.GetWindow()->GetClientSize().x, bar.GetCellWidth());
    };
    bar.ShowPercent(0);
    EXPECT_EQ(status->GetStatusText(0), "Undoing (0%)");

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int drawn = 0;
    wxString shown = status->GetStatusText(0);
    for (int percent = 1; percent <= 99; ++percent) {
        bar.ShowPercent(percent);
        EXPECT_EQ(bar.GetModel().GetPos(), percent);
        if (status->GetStatusText(0) != shown) {
            shown = status->GetStatusText(0);
            ++drawn;
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LE(drawn, 1 + elapsed / CSkinProgress::StepPaintMs);

    bar.ShowPercent(100);
    EXPECT_EQ(status->GetStatusText(0), "Undoing (100%)");
    RunPendingEvents();
    EXPECT_EQ(bar.GetDrawnExtents(), modelExtents());

    std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::StepPaintMs + 5));
    bar.ShowPercent(60);
    EXPECT_EQ(status->GetStatusText(0), "Undoing (60%)");
    RunPendingEvents();
    EXPECT_EQ(bar.GetDrawnExtents(), modelExtents());
}

TEST(CSkinProgress, WithoutAStatusBarNothingIsDrawnAndUpdatesGoOn)
{
    ASSERT_EQ(GetMainWindow(), nullptr);
    CSkinProgress busy(L"Offsets", true, true, 2000);
    EXPECT_EQ(busy.GetWindow(), nullptr);
    EXPECT_TRUE(busy.Update());
    EXPECT_TRUE(busy.SetPercent(50));
    EXPECT_FALSE(busy.IsCancelled());
    EXPECT_FALSE(busy.SetRange(0, 10));
    EXPECT_EQ(busy.SetPos(5), 0);
}

// A long operation steps as often as it likes: the waiting events run at the first step and then
// once no bar has pumped for PumpPeriodMs, whichever bar steps.
TEST(CSkinProgress, StepsPumpTheEventsOncePerPeriod)
{
    StandInFrame frame;
    RunPendingEvents();
    CSkinProgress busy(L"Offsets", true, true, 2000);
    CSkinProgress bar(L"Saving", 100, 1, true);
    int ran = 0;
    const auto queue = [&] { wxTheApp->CallAfter([&] { ++ran; }); };
    using Clock = std::chrono::steady_clock;
    queue();
    EXPECT_TRUE(busy.Update());  // its first step
    EXPECT_EQ(ran, 1);
    const Clock::time_point before = Clock::now();
    queue();
    EXPECT_TRUE(bar.SetPercent(10));  // another bar's first step
    EXPECT_EQ(ran, 2);
    queue();
    for (int i = 0; i < 100; ++i) {
        busy.Update();
        bar.SetPercent(11 + i / 10);
        uiFileLoadSaveProgress::StepGlobalProgress();
    }
    // (Only when the steps took less than the period: a loaded machine may be slower.)
    if (Clock::now() - before < std::chrono::milliseconds(CSkinProgress::PumpPeriodMs)) {
        EXPECT_EQ(ran, 2);
    }
    EXPECT_EQ(bar.GetModel().GetPos(), 20);  // every step moved the bar
    std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::PumpPeriodMs + 5));
    EXPECT_TRUE(busy.Update());
    EXPECT_EQ(ran, 3);
}

namespace {
int g_pumps = 0;
}  // namespace

// A loop that reports once per item, a million items, each report taking turns between a
// percentage and a step forward (so that the position moves at every call): the calls cost next to
// nothing, the events are pumped at most once per PumpPeriodMs, and a Cancel clicked meanwhile (its
// click waits in the queue until a pump runs it) ends the loop at the next due pump.
TEST(CSkinProgress, AMillionReportsPumpSeldomAndSeeCancel)
{
    StandInFrame frame;
    RunPendingEvents();
    uiProgressBar progress(L"Tracing", true, false);
    CSkinProgress* bar = progress.GetControl();
    ASSERT_TRUE(bar && bar->GetCancelButton());
    g_pumps = 0;
    CSkinProgress::SetPumpObserver([] { ++g_pumps; });
    using Clock = std::chrono::steady_clock;
    constexpr int kItems = 1000000;
    const Clock::time_point start = Clock::now();
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    int done = 0;
    for (; done < kItems && elapsedMs() < 20000; ++done)
        if (!progress.SetPercent(static_cast<int>(static_cast<long>(done) * 100 / kItems)) || !progress.Update())
            break;
    const long took = elapsedMs();
    EXPECT_EQ(done, kItems) << "the loop was cut off after " << took << " ms";
    EXPECT_LT(took, 5000);
    EXPECT_GE(g_pumps, 1);
    EXPECT_LE(g_pumps, 2 + took / static_cast<long>(CSkinProgress::PumpPeriodMs));

    // Cancel's click queued behind the last pump: the loop sees it once the next pump is due.
    wxTheApp->CallAfter([bar] { bar->GetCancelButton()->SetPressed(); });
    const Clock::time_point clicked = Clock::now();
    int after = 0;
    while (progress.SetPercent(50) && progress.Update() && ++after < 50 * kItems)
        if (Clock::now() - clicked > std::chrono::seconds(10))
            break;
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(2));
    CSkinProgress::SetPumpObserver(nullptr);
}

TEST(CSkinProgress, LeftPressOverCancelIsSeenByTheNextUpdate)
{
    StandInFrame frame;
    CSkinProgress bar(L"Offsets", true, true, 2000);
    ASSERT_TRUE(bar.GetCancelButton());
    EXPECT_TRUE(bar.Update());
    wxRect button = bar.GetCancelButton()->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    RunPendingEvents();
    sim.MouseDown();
    // The press is noticed even before its click reaches the button, by the first step that
    // pumps.
    EXPECT_TRUE(RunEventsUntil([&] { return wxGetMouseState().LeftIsDown(); }, std::chrono::seconds(2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::PumpPeriodMs + 5));
    EXPECT_FALSE(bar.Update());
    EXPECT_TRUE(bar.IsCancelled());
    sim.MouseUp();
    RunPendingEvents();
    EXPECT_FALSE(bar.SetPercent(10));  // stays cancelled
}

TEST(CSkinProgress, ClickOnCancelCancelsToo)
{
    StandInFrame frame;
    uiProgressBar progress(L"Tracing", true, false);
    ASSERT_TRUE(progress.GetControl()->GetCancelButton());
    wxRect button = progress.GetControl()->GetCancelButton()->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    sim.MouseClick();
    EXPECT_TRUE(RunEventsUntil([&] { return progress.GetControl()->GetCancelButton()->IsPressed(); }));
    EXPECT_TRUE(progress.IsCancelled());
}

// A press that slips off Cancel before it is let go is no click; pressing again at once where the
// first press was is one, although the toolkit reports that second press as a double click.
TEST(CSkinProgress, APressRightAfterOneLetGoOutsideCancels)
{
    StandInFrame frame;
    uiProgressBar progress(L"Tracing", true, false);
    uiCancelButton* cancel = progress.GetControl()->GetCancelButton();
    ASSERT_TRUE(cancel);
    int clicks = 0;
    frame.GetStatusBar()->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; }, uiCancelButton::ControlId);
    const wxRect button = cancel->GetScreenRect();
    const wxPoint at(button.GetRight() - 2, button.y + button.height / 2);
    const auto x = [](int v) { return std::to_string(v); };
    // One run of input, so the second press follows the first well within the double-click time.
    ASSERT_TRUE(RunXdotool({"mousemove", x(at.x), x(at.y), "mousedown", "1", "mousemove", x(at.x + 5), x(at.y),
                            "mouseup", "1", "mousemove", x(at.x), x(at.y), "mousedown", "1", "mouseup", "1"}));
    EXPECT_TRUE(WaitFor([&] { return clicks > 0; }, "the second press to click Cancel"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(cancel->IsPressed());
    EXPECT_FALSE(progress.SetPercent(20));
}

// Work past the point where it could stop drops its Cancel: the button goes, the bar takes its
// place to the pane's end, and a press seen before is answered, once, by the drop itself.
TEST(CSkinProgress, DroppedCancelLeavesTheBarAndAnswersAPressMadeBefore)
{
    StandInFrame frame;
    wxRect pane;
    frame.GetStatusBar()->GetFieldRect(0, pane);
    for (const bool pressedBefore : {false, true}) {
        uiProgressBar progress(L"Pasting", true, false);
        CSkinProgress& bar = *progress.GetControl();
        ASSERT_TRUE(bar.GetCancelButton());
        progress.ShowPercent(30);
        EXPECT_LT(bar.GetWindow()->GetRect().GetRight(), pane.GetRight() - 10);
        if (pressedBefore)
            bar.GetCancelButton()->SetPressed();
        EXPECT_EQ(progress.DropCancel(), pressedBefore);
        EXPECT_FALSE(bar.GetCancelButton());
        EXPECT_EQ(bar.GetWindow()->GetRect().GetRight(), pane.GetRight());
        if (!pressedBefore) {
            EXPECT_FALSE(progress.IsCancelled());
            EXPECT_TRUE(progress.SetPercent(60));
        }
    }
}

// Work that reaches the point where it can no longer stop drops its Cancel: a short click made on
// Cancel just before, which no pump has read yet, still cancels it then; the person saw Cancel and
// clicked it. Without a press the drop answers no, and the work goes on.
TEST(CSkinProgress, AClickOnCancelStillWaitingWhenTheCancelIsDroppedCancels)
{
    StandInFrame frame;
    for (const bool clicked : {true, false}) {
        uiProgressBar progress(L"Pasting", true, false);
        uiCancelButton* cancel = progress.GetControl()->GetCancelButton();
        ASSERT_TRUE(cancel);
        RunPendingEvents();
        const wxRect button = cancel->GetScreenRect();
        const wxPoint at(button.x + button.width / 2, button.y + button.height / 2);
        const std::string move = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
        ASSERT_EQ(std::system((move + (clicked ? " click 1" : "")).c_str()), 0);
        // The click is over and nothing has read it: the drop alone must find it.
        EXPECT_EQ(progress.DropCancel(), clicked);
        EXPECT_FALSE(progress.GetControl()->GetCancelButton());
        EXPECT_EQ(progress.IsCancelled(), clicked);
        RunPendingEvents();
    }
}

// Long work that lets only paint events through holds clicks back until it ends: a short click
// on Cancel made meanwhile still cancels, seen as the toolkit reads it from the display.
TEST(CSkinProgress, AShortClickOnCancelHeldBackByTheWorkCancels)
{
    StandInFrame frame;
    uiProgressBar progress(L"Cutting", true, false);
    uiCancelButton* cancel = progress.GetControl()->GetCancelButton();
    ASSERT_TRUE(cancel);
    RunPendingEvents();
    const wxRect button = cancel->GetScreenRect();
    const wxPoint at(button.x + button.width / 2, button.y + button.height / 2);
    // Sent while the program reads nothing, pressed and let go at once.
    const std::string click = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    // As in the program, whose yields run inside its main loop.
    wxEventLoop loop;
    const wxEventLoopActivator active(&loop);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!progress.IsCancelled() && std::chrono::steady_clock::now() < until) {
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
        progress.ShowPercent(40);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(progress.IsCancelled());
    RunPendingEvents();
}

// Keys and clicks made while a step runs are not swallowed by the window its working state
// disables: the bar's pumps hold them, in order, until the work is over; a click on the bar's
// Cancel still answers at once.
TEST(uiProgressBar, KeysMadeWhileAStepRunsReachTheWindowOnceItIsOver)
{
    StandInFrame frame;
    auto* field = new wxTextCtrl(&frame, wxID_ANY);
    frame.Show();
    field->SetFocus();
    RunPendingEvents();
    ASSERT_TRUE(PointerOverForKeys(field));
    std::string typed;
    field->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) { typed += static_cast<char>(event.GetKeyCode()); });
    auto progress = std::make_unique<uiProgressBar>(L"Saving", true, false);
    uiCancelButton* cancel = progress->GetControl()->GetCancelButton();
    ASSERT_TRUE(cancel);
    // Typed while the window's thread is busy in the step: nothing runs the events meanwhile.
    const auto xdotool = [](const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; };
    ASSERT_TRUE(xdotool("key a b c"));
    for (int i = 0; i < 50 && uiHeldInputCount() < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::PumpPeriodMs + 5));
        progress->Update();
    }
    EXPECT_EQ(uiHeldInputCount(), 6u);  // three presses, three releases
    EXPECT_EQ(typed, "");
    // Cancel is clicked where it is and answers while the keys wait.
    const wxRect button = cancel->GetScreenRect();
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(button.x + button.width / 2) + " " +
                        std::to_string(button.y + button.height / 2) + " click 1"));
    for (int i = 0; i < 50 && !progress->IsCancelled(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(CSkinProgress::PumpPeriodMs + 5));
        progress->Update();
    }
    EXPECT_TRUE(progress->IsCancelled());
    EXPECT_EQ(typed, "");
    progress.reset();
    // The work is over: the next pump gives the keys back, and the window gets them in order.
    ASSERT_TRUE(PointerOverForKeys(field));
    uiPumpHoldingInput(false);
    EXPECT_EQ(uiHeldInputCount(), 0u);
    EXPECT_TRUE(WaitFor([&] { return typed.size() >= 3; }, "the keys typed during the step"));
    EXPECT_EQ(typed, "ABC");
}

TEST(uiProgressBar, HoldsTheWorkingStateWhileItLives)
{
    StandInFrame frame;
    ASSERT_FALSE(IsAppWorking());
    {
        std::unique_ptr<uiProgressBar> bar(CreateProgressBar(L"Loading models", false));
        EXPECT_TRUE(IsAppWorking());
        EXPECT_TRUE(bar->SetPercent(40));
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Loading models (40%)");
        EXPECT_FALSE(bar->GetControl()->GetCancelButton());
        EXPECT_FALSE(bar->IsCancelled());
    }
    EXPECT_FALSE(IsAppWorking());
}

TEST(uiFileLoadSaveProgress, StagesAndTheGlobalStep)
{
    // While nothing is saved the step does nothing.
    uiFileLoadSaveProgress::StepGlobalProgress();
    EXPECT_EQ(uiFileLoadSaveProgress::GetGlobalProgress(), nullptr);

    StandInFrame frame;
    {
        uiFileLoadSaveProgress save(L"/tmp/job.tsk", nullptr);
        ASSERT_TRUE(uiFileLoadSaveProgress::GetGlobalProgress());
        EXPECT_TRUE(IsAppWorking());
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Saving File");
        save.ShowToolpathText();
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Saving toolpaths");
        for (int i = 0; i < 10; ++i)
            uiFileLoadSaveProgress::StepGlobalProgress();
        EXPECT_FALSE(save.IsCancelled());
        EXPECT_TRUE(save.Update());
        // A press that came while a stream was written without steps waits among the events:
        // the last look before the new file replaces the old one takes it, and takes the Cancel
        // off the bar.
        CSkinProgress* bar = uiFileLoadSaveProgress::GetGlobalProgress();
        wxTheApp->CallAfter([bar] { bar->GetCancelButton()->SetPressed(); });
        EXPECT_FALSE(save.IsCancelled());
        EXPECT_TRUE(save.TakeCancel());
        EXPECT_FALSE(bar->GetCancelButton());
        // Cancelled: the next step ends the serialiser that called it.
        EXPECT_THROW(uiFileLoadSaveProgress::StepGlobalProgress(), uiFileLoadSaveCancelled);
        EXPECT_TRUE(save.IsCancelled());
        EXPECT_TRUE(uiFileLoadSaveProgress::IsGlobalCancelled());
        EXPECT_FALSE(save.Update());
        uiFileLoadSaveProgress::CloseGlobalProgress();
        EXPECT_EQ(uiFileLoadSaveProgress::GetGlobalProgress(), nullptr);
        EXPECT_FALSE(uiFileLoadSaveProgress::IsGlobalCancelled());
        uiFileLoadSaveProgress::StepGlobalProgress();
    }
    // A press on Cancel while the streams are written: the next step ends the serialiser. Without
    // one the last look answers no and the bar goes on without its Cancel.
    for (const bool pressed : {true, false}) {
        uiFileLoadSaveProgress save(L"/tmp/job.tsk", nullptr);
        CSkinProgress* bar = uiFileLoadSaveProgress::GetGlobalProgress();
        ASSERT_TRUE(bar->GetCancelButton());
        if (pressed) {
            bar->GetCancelButton()->SetPressed();
            EXPECT_THROW(uiFileLoadSaveProgress::StepGlobalProgress(), uiFileLoadSaveCancelled);
        } else {
            EXPECT_FALSE(save.TakeCancel());
            EXPECT_FALSE(bar->GetCancelButton());
            EXPECT_TRUE(save.Update());
            uiFileLoadSaveProgress::StepGlobalProgress();
        }
        EXPECT_EQ(save.IsCancelled(), pressed);
    }
    EXPECT_FALSE(IsAppWorking());
    // Reading says so and shows no saving stages.
    {
        uiFileLoadSaveProgress open(L"/tmp/job.tsk", nullptr, true);
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Opening job");
        open.ShowToolpathText();
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Opening job");
    }
}
