/*
 * Shows the rotary dialog's values in a panel and runs that panel inside a modal shell. Each edit
 * of the diameter goes to the dialog object, which then decides the OK state and angle text. The
 * buttons end the shell through the m_end callback.
 */
#include "operations/uiRotaryMcDialogWindow.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"

bool uiRotaryMcDialogWindow::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    SetControlText(uiRotaryMcDialog::IdTitle, m_dialog.GetTitle());
    SetControlText(uiRotaryMcDialog::IdUnit, m_dialog.GetUnitLabel());
    for (int picture : {uiRotaryMcDialog::IdPictureX, uiRotaryMcDialog::IdPictureY})
        SetImageIndex(picture, m_dialog.GetPictureIndex(picture));
    // ChangeValue sends no text event, unlike SetValue, so the opening text is not parsed back
    // over the exact diameter.
    if (wxTextCtrl* edit = GetEdit(uiRotaryMcDialog::IdDiameter))
        edit->ChangeValue(m_dialog.GetDiameterText());
    SetRadio(uiRotaryMcDialog::IdZOnSurface, 2, m_dialog.IsZOnSurface() ? 0 : 1);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnDiameterChanged(); }, uiRotaryMcDialog::IdDiameter);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, uiRotaryMcDialog::IdOK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, uiRotaryMcDialog::IdCancel);
    ShowUpdate();
    m_ready = true;
    return true;
}

void uiRotaryMcDialogWindow::ShowUpdate()
{
    EnableControl(uiRotaryMcDialog::IdOK, m_dialog.IsOkEnabled());
    SetControlText(uiRotaryMcDialog::IdAngle, m_dialog.GetAngleText());
}

void uiRotaryMcDialogWindow::OnDiameterChanged()
{
    if (!m_ready)
        return;
    if (wxTextCtrl* edit = GetEdit(uiRotaryMcDialog::IdDiameter))
        m_dialog.OnDiameterTyped(edit->GetValue().ToStdWstring());
    ShowUpdate();
}

// Reads the field and the Z choice again before closing. With a diameter not above 0 it returns
// without ending, so the dialog stays open even if OK is reached while its button is disabled.
void uiRotaryMcDialogWindow::OnOK()
{
    if (wxTextCtrl* edit = GetEdit(uiRotaryMcDialog::IdDiameter))
        m_dialog.OnDiameterTyped(edit->GetValue().ToStdWstring());
    m_dialog.SetZOnSurface(GetRadio(uiRotaryMcDialog::IdZOnSurface, 2) == 0);
    if (!m_dialog.IsOkEnabled())
        return;
    if (m_end)
        m_end(uiRotaryMcDialog::IdOK);
}

void uiRotaryMcDialogWindow::OnCancel()
{
    if (m_end)
        m_end(uiRotaryMcDialog::IdCancel);
}

int uiShowRotaryMcDialogWindow(uiRotaryMcDialog& dialog)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxDialog shell(parent, wxID_ANY, wxString(dialog.GetTitle()), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE);
    // Once created, the panel is a child of the shell, which destroys it. If creation fails it is
    // deleted here and the caller gets Cancel.
    auto* window = new uiRotaryMcDialogWindow(dialog);
    window->SetEnd([&shell](int button) { shell.EndModal(button); });
    if (!window->CreateFromTemplate(&shell, uiRotaryMcDialog::TemplateId)) {
        delete window;
        return uiRotaryMcDialog::IdCancel;
    }
    window->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    shell.SetSizerAndFit(sizer);
    // The title bar's close button has to answer like Cancel, or the caller would not get one of
    // its two expected results.
    shell.Bind(wxEVT_CLOSE_WINDOW, [&shell](wxCloseEvent&) { shell.EndModal(uiRotaryMcDialog::IdCancel); });
    shell.CentreOnParent();
    return shell.ShowModal();
}
