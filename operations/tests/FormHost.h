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
