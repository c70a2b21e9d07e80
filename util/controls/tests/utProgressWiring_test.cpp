/*
 * Runs long work through the three places that utInstallProgressBars connects to the bars: the
 * geometry's progress, the components' load and save step, and the writing of a job's toolpaths.
 * Each test installs the wiring, makes a frame to supply the status bar, and keeps the progress
 * object in an inner block so that it ends before the hooks are taken out. The hooks outlast a
 * test, so each test clears at its end the ones it used.
 */
#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "components/cmLoadSaveProgress.h"
#include "util/utAppServices.h"
#include "geometry/vdProgress.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/uiCancelButton.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/uiFileLoadSaveProgress.h"
#include "util/controls/utProgressWiring.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathManager.h"

namespace {
// Looks only at direct children; null means that no bar with a Cancel is up, which the first test
// uses to see that the bar has gone.
uiCancelButton* FindCancel(wxWindow* statusBar)
{
    for (wxWindow* child : statusBar->GetChildren())
        if (auto* b = dynamic_cast<uiCancelButton*>(child))
            return b;
    return nullptr;
}
}  // namespace

TEST(utProgressWiring, GeometryProgressShowsABarAndSeesTheCancel)
{
    utInstallProgressBars();
    StandInFrame frame;
    {
        vdProgress progress(L"Calculating offsets");
        EXPECT_EQ(vdProgress::ActiveCount(), 1);
        EXPECT_TRUE(IsAppWorking());
        uiCancelButton* cancel = FindCancel(frame.GetStatusBar());
        ASSERT_TRUE(cancel);
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Calculating offsets");

        // A long loop of the geometry goes on until the user presses Cancel.
        vdProgressHook& hook = vdProgressHook::Global();
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(hook.Step());
        // A percent above 100 does not count as a cancel: the answer is still true.
        EXPECT_TRUE(progress.SetPercent(250));
        EXPECT_FALSE(vdProgress::CancelRequested());

        wxRect r = cancel->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        RunPendingEvents();
        sim.MouseDown();
        RunEventsUntil([] { return wxGetMouseState().LeftIsDown(); }, std::chrono::seconds(2));
        bool stopped = false;
        // The mouse button is still held here, so the cancel has to be noticed without a release;
        // 400 steps are the limit for that.
        for (int i = 0; i < 400 && !stopped; ++i)
            stopped = !hook.Step();
        sim.MouseUp();
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(vdProgress::CancelRequested());
        EXPECT_TRUE(progress.IsCancelled());
    }
    // With the last progress gone the cancel request goes too, so it cannot stop the next
    // calculation.
    EXPECT_EQ(vdProgress::ActiveCount(), 0);
    EXPECT_FALSE(vdProgress::CancelRequested());
    EXPECT_FALSE(FindCancel(frame.GetStatusBar()));
    EXPECT_FALSE(IsAppWorking());
    vdProgress::SetBarMaker(nullptr);
}

TEST(utProgressWiring, ComponentObjectsStepTheFileBar)
{
    utInstallProgressBars();
    StandInFrame frame;
    {
        uiFileLoadSaveProgress save(L"/tmp/job.tsk", nullptr);
        CSkinProgress* bar = uiFileLoadSaveProgress::GetGlobalProgress();
        ASSERT_TRUE(bar);
        const int before = bar->GetModel().GetPos();
        bool moved = false;
        // A step may come before the bar's step period is over, so each miss runs events for that
        // period plus 5 ms before the next of at most 20 tries.
        for (int i = 0; i < 20 && !moved; ++i) {
            cmStepLoadSaveProgress();
            moved = bar->GetModel().GetPos() != before;
            if (!moved)
                RunEventsFor(std::chrono::milliseconds(bar->GetModel().GetStepPeriod() + 5));
        }
        EXPECT_TRUE(moved);
    }
    cmSetLoadSaveStepHook(nullptr);
    vdProgress::SetBarMaker(nullptr);
}

TEST(utProgressWiring, TheJobsToolpathsSeeTheFileBarsCancel)
{
    utInstallProgressBars();
    StandInFrame frame;
    mcToolpathManager manager;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager.AddToolpath(new mcToolpath(L"T" + std::to_wstring(i), nullptr, mcToolpathPosData(), nullptr)));
    {
        uiFileLoadSaveProgress save(L"/tmp/job.tsk", nullptr);
        ASSERT_TRUE(uiFileLoadSaveProgress::GetGlobalProgress()->GetCancelButton());
        // Sets the flag without a mouse, so a step made while the toolpaths are written finds the
        // cancel and throws out through Serialize.
        uiFileLoadSaveProgress::GetGlobalProgress()->GetCancelButton()->SetPressed();
        EXPECT_THROW(archive_bytes::Store([&](CArchive& ar) { manager.Serialize(ar); }), uiFileLoadSaveCancelled);
    }
    manager.DeleteAll();
    mcGetToolpathShellHooks().stepLoadSaveProgress = nullptr;
    cmSetLoadSaveStepHook(nullptr);
    vdProgress::SetBarMaker(nullptr);
}
