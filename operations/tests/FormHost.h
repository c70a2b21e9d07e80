// A frame that hosts one form under test as a toolbox group would: the group's colour, shown on
// screen until it goes.
#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"

class FormHost : public wxFrame, public utTaskPanelGroup {
public:
    explicit FormHost(wxSize size = wxSize(600, 520)) : wxFrame(nullptr, wxID_ANY, "Zentu", wxPoint(0, 0), size)
    {
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
        Show();
        WaitFor([this] { return IsShownOnScreen(); }, "the form's host frame to show");
    }
    ~FormHost() override
    {
        Hide();
        RunPendingEvents("the form's host frame to hide");
    }
    wxColour GetBackColour() const override { return wxColour(214, 223, 247); }

    // Loads form from its layout into the frame; false when the layout cannot be loaded.
    bool Adopt(utTaskPanelDlg* form, int templateId)
    {
        if (!form->CreateFromTemplate(this, templateId))
            return false;
        form->SetTaskPanelGroup(this);
        GetSizer()->Add(form, 0, wxALL, 6);
        Layout();
        return true;
    }
    // Takes the form out again and destroys it.
    void Drop(utTaskPanelDlg* form)
    {
        GetSizer()->Clear(false);
        form->Destroy();
        RunPendingEvents("the dropped form to go");
    }
};

#include <functional>

#include "util/utAppServices.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "tools/mcMaterialBlock.h"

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
