// Opens a machining form as the program does: in the main frame's toolpath toolbox, by its command.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utAppServices.h"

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
        doc.OnNewDocument();
        EXPECT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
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
