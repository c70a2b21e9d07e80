// Opens a machining form as the program does: in the main frame's toolpath toolbox, by its command.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utAppServices.h"

// Starts doc as a new 300 x 200 x 18 mm job the way the program starts one: from the new-job
// settings. The job set-up form that opens with a new job writes the block it shows back into the
// job while it is open (a second after it opens, and after each edit), so a block set on the job
// behind its back would not last; here the form shows this block, whatever the settings held
// before, and what it writes back is the same block.
inline void StartNewMillimetreJob(BramlexCadDoc& doc)
{
    mcMaterialBlock block;
    ASSERT_TRUE(block.Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    block.SaveToRegistry(utAppServices::NewFileMaterialSection);
    ASSERT_TRUE(doc.OnNewDocument());
    const mcMaterialBlock& job = GetJobMaterialBlock();
    ASSERT_TRUE(job.IsMetric());
    ASSERT_EQ(job.GetZOriginMode(), mcMaterialBlock::ZSurface);
    for (const auto& [got, wanted] : {std::pair{job.GetWidth(), 300.0}, std::pair{job.GetHeight(), 200.0},
                                      std::pair{job.GetThickness(), 18.0}})
        ASSERT_DOUBLE_EQ(got, wanted);
}

// Sends command to a main frame without a job (it must open nothing there), then again with a
// new 300 x 200 x 18 mm job and hands the form it opened in the toolpath toolbox to withForm.
inline void OpenInToolpathToolbox(int command, const std::function<void(MainFrame&, utTaskPanelDlg*)>& withForm)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    auto* frame = new MainFrame;
    frame->SetSize(1100, 800);
    frame->Show();
    WaitFor([frame] { return frame->IsShownOnScreen(); }, "the main frame to show");
    RunPendingEvents("the main frame's first layout");
    wxCommandEvent event(wxEVT_MENU, command);
    frame->GetEventHandler()->ProcessEvent(event);
    RunPendingEvents("the command without a job");
    EXPECT_FALSE(frame->GetToolpathToolbox()->HasForm());
    vcCadView view;
    {
        BramlexCadDoc doc;
        doc.SetView(&view);
        StartNewMillimetreJob(doc);
        frame->SwitchPanes(false);
        frame->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents("the command's form to open");
        EXPECT_TRUE(frame->GetToolpathToolbox()->HasForm());
        if (frame->GetToolpathToolbox()->HasForm())
            withForm(*frame, frame->GetToolpathToolbox()->GetForm());
        RunPendingEvents("the form's last events");
    }
    frame->Destroy();
    RunPendingEvents("the main frame to go");
    GetJobMaterialBlock() = saved;
}
