/*
 * Makes the main frame through a replaceable factory, and falls back to a simple frame showing the
 * application title when none is installed.
 */
#include "app/BramlexPlainFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/BramlexApp.h"
#include "util/utStringTable.h"

namespace {
BramlexFrameFactory& Factory()
{
    // Built on first use, so a factory can be installed even while other static objects are being
    // constructed.
    static BramlexFrameFactory factory;
    return factory;
}
}  // namespace

BramlexFrameFactory SetMainFrameFactory(BramlexFrameFactory factory)
{
    // After the swap the parameter holds the previous factory, which the caller can keep and
    // install again later.
    std::swap(Factory(), factory);
    return factory;
}

wxFrame* CreateMainFrame()
{
    // Only an empty factory leads to the plain frame; a null result from an installed one is
    // passed on.
    if (Factory())
        return Factory()();
    return new BramlexPlainFrame;
}

BramlexPlainFrame::BramlexPlainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(GetApplicationTitle()), wxDefaultPosition, wxSize(1024, 720))
{
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(wxColour(96, 104, 116));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* name = new wxStaticText(panel, wxID_ANY, wxString(GetApplicationTitle()));
    name->SetForegroundColour(*wxWHITE);
    name->SetFont(name->GetFont().Scaled(3.0f).Bold());
    sizer->AddStretchSpacer();
    sizer->Add(name, 0, wxALIGN_CENTRE_HORIZONTAL);
    sizer->AddStretchSpacer();
    panel->SetSizer(sizer);
    CreateStatusBar();
    SetStatusText(wxString(utGetString(57345)));  // "Ready"
}
