/*
 * Builds the floating window from its dialog template and keeps its controls in step with the
 * toolpath manager. User actions go to the model or straight to the manager; the monitor methods
 * then bring the list, buttons, check box and detail fields up to date. Controls are looked up by
 * id on each use, so the update methods skip a control that is absent. Closing only hides the
 * window, so one instance serves repeated openings.
 */
#include "operations/uiToolpathManagementDialog.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

namespace {
// Set in the constructor and cleared in the destructor; it does not own the window.
uiToolpathManagementDialog* g_window = nullptr;
}  // namespace

uiToolpathManagementDialog* uiGetToolpathManagementDialog()
{
    return g_window;
}

// Both early returns leave m_ready false, which the caller must check through IsReady before
// showing the window.
uiToolpathManagementDialog::uiToolpathManagementDialog(wxWindow* parent, mcToolpathManager& manager)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT),
      mcToolpathMonitor(&manager),
      m_model(manager)
{
    if (g_window && g_window != this)
        g_window->Destroy();
    // Replaced before the old window's destructor may have run, since wxWidgets can delay the
    // deletion of a top-level window.
    g_window = this;
    m_body = new utTaskPanelDlg();
    if (!m_body->CreateFromTemplate(this, TemplateId))
        return;
    m_body->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The title is the text of the template's heading control.
    if (wxWindow* heading = m_body->FindWindow(IdHeading))
        SetTitle(heading->GetLabel());
    m_binder = std::make_unique<uiToolpathListBinder>(m_model, m_body, IdList);
    if (!m_binder->Create(IdList))
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_body, 1, wxEXPAND);
    // Starts at the template's own size, read before the sizer can stretch the body.
    SetClientSize(m_body->GetSize());
    SetSizer(sizer);
    SetSizeHints(wxSize(MinWidth, MinHeight));

    uiSetButtonIcon(m_body, IdUp, 218);
    uiSetButtonIcon(m_body, IdDown, 217);
    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleAllVisible(); }, IdAllVisible);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.GetManager().MoveCurrentUp(); }, IdUp);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.GetManager().MoveCurrentDown(); }, IdDown);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RenameToolpath(); }, IdApply);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Conceal(); }, IdClose);
    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNameTyped(); }, IdName);
    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNotesTyped(); }, IdNotes);
    // A close that can be vetoed becomes a hide; a forced one goes on to the default handling.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            Conceal();
        } else {
            event.Skip();
        }
    });
    // Escape is used up here, so the dialog's own handling of that key does not run as well.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Conceal();
        else
            event.Skip();
    });
    m_binder->SetAfterChange([this] {
        UpdateMoveButtons();
        UpdateDetails();
    });
    OnToolpathsChanged();

    // The list absorbs extra height while the controls below follow the bottom edge: 60 pixels
    // more height makes the list 60 taller and moves them down 60.
    m_layout.Add(m_body, IdList, uiAnchoredLayout::All);
    for (int id : {IdUp, IdDown, IdApply})
        m_layout.Add(m_body, id, uiAnchoredLayout::Right | uiAnchoredLayout::Bottom);
    for (int id : {IdLabel1424, IdNotesLabel, IdNameLabel, IdAllVisible})
        m_layout.Add(m_body, id, uiAnchoredLayout::Left | uiAnchoredLayout::Bottom);
    for (int id : {IdNotes, IdName, IdLabel1420, IdClose})
        m_layout.Add(m_body, id, uiAnchoredLayout::Left | uiAnchoredLayout::Right | uiAnchoredLayout::Bottom);
    // Bound after the last anchor is added, so a resize during construction never applies a
    // half-filled layout.
    m_body->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        m_layout.Apply(m_body);
        m_binder->FitColumn();
        m_body->Refresh();
        event.Skip();
    });
    m_ready = true;
}

uiToolpathManagementDialog::~uiToolpathManagementDialog()
{
    Detach();
    // A replaced window may be deleted after its successor has registered, and must not clear the
    // successor's pointer.
    if (g_window == this)
        g_window = nullptr;
}

wxWindow* uiToolpathManagementDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiToolpathManagementDialog::OnToolpathChanged(mcToolpath* toolpath)
{
    // The monitor base is built before the binder, which stays null if the template fails to load.
    if (!toolpath || !m_binder)
        return;
    m_binder->UpdateRow(m_model.GetManager().GetToolpathIndex(toolpath->GetUUID()));
    UpdateAllVisibleBox();
    UpdateDetails();
}

void uiToolpathManagementDialog::OnCurrentToolpathChanged(mcToolpath* toolpath)
{
    if (toolpath && m_binder)
        m_binder->SelectRow(m_model.GetManager().IndexOfToolpath(toolpath));
    UpdateDetails();
    UpdateMoveButtons();
}

// Refills the whole list, then refreshes everything derived from it: order, visibility and current
// toolpath.
void uiToolpathManagementDialog::OnToolpathsChanged()
{
    if (!m_binder)
        return;
    m_binder->Fill();
    UpdateMoveButtons();
    UpdateAllVisibleBox();
    UpdateDetails();
}

void uiToolpathManagementDialog::UpdateAllVisibleBox()
{
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(IdAllVisible))) {
        const int state = m_model.GetAllVisibleState();
        // Partial visibility, state 2, gives the undetermined mark: two of three toolpaths
        // visible, for example.
        box->Set3StateValue(state == 0 ? wxCHK_UNCHECKED : state == 1 ? wxCHK_CHECKED : wxCHK_UNDETERMINED);
    }
}

void uiToolpathManagementDialog::UpdateMoveButtons()
{
    const uiToolpathListModel::MoveButtons buttons = m_model.GetMoveButtons();
    if (wxWindow* up = Control(IdUp))
        up->Enable(buttons.up);
    if (wxWindow* down = Control(IdDown))
        down->Enable(buttons.down);
}

// Overwrites both fields with the current toolpath's stored texts, or empties and disables them
// when there is none.
void uiToolpathManagementDialog::UpdateDetails()
{
    const uiToolpathListModel::Details details = m_model.GetDetails();
    {
        // ChangeValue sends no wxEVT_TEXT, so filling the fields does not count as typing.
        uiToolpathListModel::Guard guard(m_model);
        if (auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName)))
            name->ChangeValue(details.hasCurrent ? wxString(details.name) : wxString());
        if (auto* notes = dynamic_cast<wxTextCtrl*>(Control(IdNotes)))
            notes->ChangeValue(details.hasCurrent ? wxString(details.notes) : wxString());
    }
    for (int id : {IdNotesLabel, IdNotes, IdNameLabel, IdName})
        if (wxWindow* w = Control(id))
            w->Enable(details.hasCurrent);
    // The fields now match the stored texts, so there is nothing to apply until the next edit.
    if (wxWindow* apply = Control(IdApply))
        apply->Enable(false);
}

void uiToolpathManagementDialog::ToggleAllVisible()
{
    m_model.ToggleAllVisible();
    // The click has already changed the box's own mark, so it is set again from the actual
    // visibility.
    UpdateAllVisibleBox();
}

void uiToolpathManagementDialog::RenameToolpath()
{
    auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName));
    auto* notes = dynamic_cast<wxTextCtrl*>(Control(IdNotes));
    if (!name || !notes)
        return;
    // The model decides whether the name is accepted, and its answer goes back into the field, so
    // a refused name does not stay on show.
    const std::wstring shown = m_model.RenameCurrent(name->GetValue().ToStdWstring(), notes->GetValue().ToStdWstring());
    {
        uiToolpathListModel::Guard guard(m_model);
        name->ChangeValue(shown);
    }
    if (wxWindow* apply = Control(IdApply))
        apply->Enable(false);
}

void uiToolpathManagementDialog::OnNameTyped()
{
    wxWindow* apply = Control(IdApply);
    auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName));
    if (!apply || !name)
        return;
    // Asked again after each edit, so Apply goes off as soon as the name becomes empty or matches
    // a taken one.
    apply->Enable(!m_model.IsBusy() && m_model.CanApplyName(name->GetValue().ToStdWstring()));
}

// Does not test the name, which the model judges when Apply is pressed.
void uiToolpathManagementDialog::OnNotesTyped()
{
    if (wxWindow* apply = Control(IdApply))
        apply->Enable(true);
}

// The window stays registered as a monitor while hidden, so its contents keep following the
// manager.
void uiToolpathManagementDialog::Conceal()
{
    Hide();
}

// Even a call with show false builds the window if there is none, and a rectangle is applied
// whether or not it is visible.
void ShowToolpathManagementPanel(bool show, const wxRect* rect)
{
    uiToolpathManagementDialog* window = uiGetToolpathManagementDialog();
    if (!window) {
        // The panel is the application's and outlives every job: it shows the application's list,
        // which each open job's document takes for its own.
        window = new uiToolpathManagementDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, theToolpathManager);
        if (!window->IsReady()) {
            // Once the destructor has run, g_window is null again and a later call can try anew.
            window->Destroy();
            return;
        }
    }
    if (rect)
        window->SetSize(*rect);
    // Acts only when the visibility differs from the one asked for.
    if (show && !window->IsShown())
        window->Show();
    else if (!show && window->IsShown())
        window->Hide();
}
