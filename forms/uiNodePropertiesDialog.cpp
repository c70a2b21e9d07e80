/*
 * Lets the user edit a node's position and returns the outcome as one vcNodeProperties. m_result
 * carries the state through the run: the constructor fills in the given position, OnEdited marks
 * the first edit, the OK handler replaces the coordinates and End settles the cancel result. Run
 * has to test IsReady before showing the dialog, because the constructor stops early when the
 * layout body can't be made.
 */
#include "forms/uiNodePropertiesDialog.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "forms/uiLayerDialogBody.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"

uiNodePropertiesDialog::uiNodePropertiesDialog(wxWindow* parent, const gePoint2& position)
    : wxDialog(parent, wxID_ANY, "Node Properties", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
{
    // Stored up front, so a cancelled dialog still reports the position it was given; only the OK
    // handler overwrites it.
    m_result.x = position.x;
    m_result.y = position.y;
    m_body = uiMakeLayerDialogBody(this, 456, [this] { End(wxID_CANCEL); });
    if (!m_body)
        return;
    const bool metric = GetAppServices().IsJobMetric();
    const wxString unit(GetAppServices().GetUnitLabel());
    for (int id : {IdUnitX, IdUnitY})
        if (auto* label = dynamic_cast<wxStaticText*>(Control(id)))
            label->SetLabel(unit);
    if (auto* x = dynamic_cast<wxTextCtrl*>(Control(IdX)))
        utSetEditDouble(x, position.x, metric, -1);
    if (auto* y = dynamic_cast<wxTextCtrl*>(Control(IdY)))
        utSetEditDouble(y, position.y, metric, -1);
    if (wxWindow* ok = Control(IdOK))
        ok->Disable();
    // Only what the user types counts as an edit (the values above were set without events).
    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEdited(); }, IdX);
    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEdited(); }, IdY);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Without an edit, OK neither ends the dialog nor touches the result.
        if (!m_result.changed)
            return;
        if (auto* x = dynamic_cast<wxTextCtrl*>(Control(IdX)))
            m_result.x = utGetEditDouble(x);
        if (auto* y = dynamic_cast<wxTextCtrl*>(Control(IdY)))
            m_result.y = utGetEditDouble(y);
        m_result.result = 1;
        End(wxID_OK);
    }, IdOK);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(wxID_CANCEL); }, IdCancel);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { End(wxID_CANCEL); });
}

wxWindow* uiNodePropertiesDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiNodePropertiesDialog::OnEdited()
{
    // The first edit settles it: typing the old value back does not clear the flag or disable OK
    // again.
    if (m_result.changed)
        return;
    m_result.changed = true;
    // OK becomes the button Enter presses.
    if (auto* ok = dynamic_cast<wxButton*>(Control(IdOK))) {
        ok->Enable();
        ok->SetDefault();
    }
}

void uiNodePropertiesDialog::End(int code)
{
    // changed stays set when an edited dialog is cancelled, so callers must go by result and not
    // by changed.
    if (code != wxID_OK)
        m_result.result = 0;
    // EndModal is valid only while ShowModal runs; otherwise the dialog is just hidden and still
    // exists.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

vcNodeProperties uiNodePropertiesDialog::Run(const gePoint2& position)
{
    uiNodePropertiesDialog dialog(GetMainWindow(), position);
    if (!dialog.IsReady())
        return {};
    dialog.CentreOnParent();
    dialog.ShowModal();
    // Returned by value, as the dialog and its m_result end with this function.
    return dialog.GetResult();
}
