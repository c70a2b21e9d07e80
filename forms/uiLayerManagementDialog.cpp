/*
 * Shows a job's layers in one floating panel and passes the user's actions to the presenter. The
 * presenter answers through its change handler with a mask of changed parts, and Sync then copies
 * its state into the matching controls. Some event handlers also call Sync themselves, to undo
 * what a control changed on its own when the presenter did not follow. The host functions at the
 * end create, show, place and delete the panel through g_panel, which the constructor sets and the
 * destructor or DeleteLayerManagementPanel clears.
 */
#include "forms/uiLayerManagementDialog.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "util/controls/BramlexAccelerators.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/uiLayerDeleteDialog.h"
#include "forms/uiLayerDialogBody.h"
#include "forms/uiLayerNewDialog.h"
#include "document/uiLayerPanelHost.h"
#include "util/controls/uiButtonIcon.h"
#include "util/controls/utLanguageBundle.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utStringTable.h"

namespace {
// The one current panel, not owned through this pointer: wxWidgets deletes the window after
// Destroy.
uiLayerManagementDialog* g_panel = nullptr;

}  // namespace

uiLayerManagementDialog* uiGetLayerManagementDialog()
{
    return g_panel;
}

// The float style is added only with a parent, since wxWidgets requires one for it. The presenter
// is tied to the job's layer manager before any control exists; nothing reaches the window until
// the change handler is set further down.
uiLayerManagementDialog::uiLayerManagementDialog(wxWindow* parent, BramlexCadDoc& job)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_presenter(&job)
{
    // This must run before g_panel is overwritten, because the function finds the old panel
    // through that pointer.
    if (g_panel && g_panel != this)
        DeleteLayerManagementPanel();
    // Registered before the layout is loaded, so that a panel that fails to load can still be
    // removed through DeleteLayerManagementPanel.
    g_panel = this;
    m_body = uiMakeLayerDialogBody(this, TemplateId, [this] { OnCancel(); });
    if (!m_body)
        return;
    // Without the list the constructor stops here and m_ready stays false, even though the body
    // exists.
    m_list = dynamic_cast<wxListCtrl*>(Control(IdList));
    if (!m_list)
        return;
    if (wxWindow* heading = Control(IdHeading))
        SetTitle(heading->GetLabel());
    AddStandardAccelerators(*m_body);
    uiSetButtonIcon(m_body, IdUp, 218);
    uiSetButtonIcon(m_body, IdDown, 217);

    // One column as wide as the list, with the pictures and the check boxes.
    m_list->InsertColumn(0, wxString(utGetString(uiLayerManagementPresenter::IdsColumn)), wxLIST_FORMAT_LEFT,
                         m_list->GetClientSize().x);
    m_images = uiMakeLayerRowImages();
    // SetImageList does not take ownership; m_images keeps the pictures alive for the list.
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
    m_list->EnableCheckBoxes(true);

    // The handler must be in place before the first RefreshList below, since the presenter
    // publishes nothing without one and the controls would stay empty.
    m_presenter.SetChangeHandler([this](unsigned parts) { Sync(parts); });
    // The presenter runs its two dialogs through these callbacks, so it needs no window of its
    // own; this panel becomes their parent.
    m_presenter.SetNewLayerRunner([this](uiLayerNewPresenter& dialog) { return uiLayerNewDialog::Run(this, dialog); });
    m_presenter.SetDeleteLayerRunner(
        [this](uiLayerDeletePresenter& dialog) { return uiLayerDeleteDialog::Run(this, dialog); });

    // The list: a selected row makes its layer active, a check box shows or hides it. Whatever
    // the presenter refused is put back from its rows at once.
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        m_presenter.OnItemSelected(static_cast<int>(event.GetIndex()));
        SyncSelection();
    });
    const auto checked = [this](wxListEvent& event) {
        // Both check events share this handler, so the new state is read from the list rather than
        // taken from the event type.
        m_presenter.OnItemCheckChanged(static_cast<int>(event.GetIndex()), m_list->IsItemChecked(event.GetIndex()));
        SyncItems();
    };
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, checked);
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, checked);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                 [this](wxListEvent& event) { m_presenter.OnListDoubleClick(static_cast<int>(event.GetIndex())); });
    m_list->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        // The list must still get the click for its own selection handling. The focus change is
        // put off with CallAfter until that is done.
        event.Skip();
        CallAfter([this] { m_presenter.OnListClick(); });
    });

    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // The click has already changed the box, but the box has to show the state of the layers.
        // It is therefore set again afterwards, even when the presenter did nothing.
        m_presenter.OnToggleAll();
        Sync(uiLayerManagementPresenter::ToggleAllState);
    }, IdToggleAll);
    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // The click's own value is not passed on: the presenter inverts the layer's visibility,
        // and the box is then set from the details.
        m_presenter.OnLayerVisible();
        Sync(uiLayerManagementPresenter::Details);
    }, IdVisible);
    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        m_presenter.OnLayerLocked(event.IsChecked());
        Sync(uiLayerManagementPresenter::Details);
    }, IdLocked);
    m_body->Bind(wxEVT_COLOURPICKER_CHANGED,
                 [this](wxColourPickerEvent& event) { m_presenter.OnLayerColour(uiValueFromColour(event.GetColour())); },
                 IdColour);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter.OnMoveUp(); }, IdUp);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter.OnMoveDown(); }, IdDown);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter.OnNewLayer(); }, IdNew);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter.OnDeleteLayer(); }, IdDelete);
    const auto rename = [this](wxCommandEvent&) {
        // OnRename returns the name the field should show, which is the old one after a refusal.
        // ChangeValue sends no text event, so OnNameChanged is not called for it.
        if (auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName)))
            name->ChangeValue(wxString(m_presenter.OnRename(name->GetValue().ToStdWstring())));
        Sync(uiLayerManagementPresenter::Rename);
    };
    m_body->Bind(wxEVT_BUTTON, rename, IdRename);
    m_body->Bind(wxEVT_TEXT_ENTER, rename, IdName);
    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        m_presenter.OnNameChanged(event.GetString().ToStdWstring());
    }, IdName);
    // Focus events do not travel up to parent windows, so this one is bound to the field itself
    // and not to the body.
    if (wxWindow* name = Control(IdName))
        name->Bind(wxEVT_KILL_FOCUS, [this, name](wxFocusEvent& event) {
            event.Skip();
            if (auto* text = dynamic_cast<wxTextCtrl*>(name))
                m_presenter.OnNameKillFocus(text->GetValue().ToStdWstring());
        });
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IdClose);
    // An ordinary close only hides the panel, which keeps its state for the next show. A close
    // that cannot be vetoed is left to the default handling.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            OnCancel();
        } else {
            event.Skip();
        }
    });

    // The rows and the selection come first, because UpdateDetails reads the selected layer from
    // them.
    m_presenter.RefreshList();
    m_presenter.UpdateDetails();
    m_presenter.UpdateToggleAllCheck();
    LayoutControls();
    SetSizeHints(wxSize(MinWidth, MinHeight));
    m_ready = true;
}

uiLayerManagementDialog::~uiLayerManagementDialog()
{
    // The handler goes first, so that nothing the presenter does from here on reaches controls
    // that are being torn down.
    m_presenter.SetChangeHandler({});
    m_presenter.Detach();
    // A replaced panel may be destroyed after its successor has registered, and must not clear the
    // successor's pointer.
    if (g_panel == this)
        g_panel = nullptr;
}

wxWindow* uiLayerManagementDialog::Control(int id) const
{
    // Null when the body is missing or has no such control; callers test for it, so a layout may
    // lack a control.
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiLayerManagementDialog::LayoutControls()
{
    using L = uiAnchoredLayout;
    // The list alone is tied to all sides and takes up extra height. The other controls carry
    // Bottom without the top side and keep their distance from the lower edge.
    m_layout.Add(m_body, IdList, L::All);
    for (int id : {IdToggleAll, IdMoveLabel, IdUp, IdDown, IdNameLabel, IdVisible, IdLocked, IdColour, IdColourLabel})
        m_layout.Add(m_body, id, L::Left | L::Bottom);
    m_layout.Add(m_body, IdName, L::Left | L::Right | L::Bottom);
    m_layout.Add(m_body, IdRename, L::Right | L::Bottom);
    for (int id : {IdAddRemoveLabel, IdNew, IdDelete, IdSelectedLabel, IdClose})
        m_layout.Add(m_body, id, L::Left | L::Right | L::Bottom);
    // The pictures beside their controls move with them.
    const std::pair<int, int> pictures[] = {{419, IdVisible}, {418, IdLocked}, {415, IdNew}, {417, IdDelete}};
    for (const auto& [picture, control] : pictures)
        m_body->AnchorImage(picture, Control(control), utTaskPanelDlgImage::AnchorLeft);
    m_body->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The controls are moved first, because the pictures are placed relative to them. The
        // column then follows the list's new width.
        m_layout.Apply(m_body);
        m_body->RepositionImages();
        if (m_list && m_list->GetColumnCount() > 0)
            m_list->SetColumnWidth(0, m_list->GetClientSize().x);
        m_body->Refresh();
        event.Skip();
    });
}

void uiLayerManagementDialog::Sync(unsigned parts)
{
    using P = uiLayerManagementPresenter;
    // Parts is a bit mask, and a call may carry several bits.
    if (!m_list)
        return;
    if (parts & P::Items)
        SyncItems();
    // Inserting or deleting rows can disturb the list's own selection, so changed items bring the
    // selection along.
    if (parts & (P::Items | P::Selection))
        SyncSelection();
    if (parts & P::ToggleAllState)
        if (auto* box = dynamic_cast<wxCheckBox*>(Control(IdToggleAll))) {
            const int state = m_presenter.GetToggleAllState();
            box->Set3StateValue(state == P::NoneVisible  ? wxCHK_UNCHECKED
                                : state == P::AllVisible ? wxCHK_CHECKED
                                                         : wxCHK_UNDETERMINED);
        }
    if (parts & P::MoveButtons) {
        if (wxWindow* up = Control(IdUp))
            up->Enable(m_presenter.CanMoveUp());
        if (wxWindow* down = Control(IdDown))
            down->Enable(m_presenter.CanMoveDown());
    }
    if (parts & P::Details)
        SyncDetails();
    if (parts & P::Rename)
        if (wxWindow* rename = Control(IdRename))
            rename->Enable(m_presenter.IsRenameEnabled());
}

void uiLayerManagementDialog::SyncItems()
{
    // Existing rows are reused and only differences are written, which avoids flicker and needless
    // list events.
    const auto& rows = m_presenter.GetRows();
    const long count = static_cast<long>(rows.size());
    // Surplus rows go from the end: with five items and three rows, items 4 and 3 are deleted and
    // the others keep their index.
    while (m_list->GetItemCount() > count)
        m_list->DeleteItem(m_list->GetItemCount() - 1);
    for (long i = 0; i < count; ++i) {
        const auto& row = rows[static_cast<size_t>(i)];
        if (i >= m_list->GetItemCount()) {
            m_list->InsertItem(i, wxString(row.text), row.image);
        } else {
            if (m_list->GetItemText(i) != wxString(row.text))
                m_list->SetItemText(i, wxString(row.text));
            wxListItem item;
            item.SetId(i);
            // GetItem fills in only what the mask asks for, so the image bit has to be set before
            // the call.
            item.SetMask(wxLIST_MASK_IMAGE);
            if (!m_list->GetItem(item) || item.GetImage() != row.image)
                m_list->SetItemImage(i, row.image);
        }
        // CheckItem can itself send a check event, whose handler calls SyncItems again. That
        // nesting ends because a row that already matches is left alone.
        if (m_list->IsItemChecked(i) != row.checked)
            m_list->CheckItem(i, row.checked);
    }
}

void uiLayerManagementDialog::SyncSelection()
{
    // With -1 no row matches, so every selected row is deselected.
    const long selected = m_presenter.GetSelectedIndex();
    for (long i = 0; i < m_list->GetItemCount(); ++i) {
        const bool on = i == selected;
        if (((m_list->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0) != on)
            m_list->SetItemState(i, on ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    if (selected >= 0 && selected < m_list->GetItemCount())
        m_list->EnsureVisible(selected);
}

void uiLayerManagementDialog::SyncDetails()
{
    const uiLayerManagementPresenter::LayerDetails& details = m_presenter.GetDetails();
    // Without a selected layer these are disabled, New included.
    for (int id : {IdVisible, IdLocked, IdColour, IdDelete, IdNew})
        if (wxWindow* control = Control(id))
            control->Enable(details.enabled);
    if (auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName)))
        if (name->GetValue() != wxString(details.name))
            name->ChangeValue(wxString(details.name));
    if (auto* visible = dynamic_cast<wxCheckBox*>(Control(IdVisible)))
        visible->SetValue(details.visible);
    if (auto* locked = dynamic_cast<wxCheckBox*>(Control(IdLocked)))
        locked->SetValue(details.locked);
    if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(Control(IdColour)))
        colour->SetColour(uiColourFromValue(details.colour));
}

// ---------------------------------------------------------------------------------------------
// The host functions

void ShowLayerManagementPanel(BramlexCadDoc& job, bool show, const uiPanelRect* rect)
{
    // An existing panel is reused and switched to the job; otherwise a new one is made and
    // registers itself in g_panel.
    uiLayerManagementDialog* panel = g_panel;
    if (!panel) {
        panel = new uiLayerManagementDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, job);
        if (!panel->IsReady()) {
            DeleteLayerManagementPanel();
            return;
        }
    } else {
        panel->GetPresenter().SetJob(job);
    }
    // The placement is applied before showing, so the panel does not appear in one place and jump
    // to another. A null rect leaves it where it is.
    if (rect)
        panel->SetSize(rect->x, rect->y, rect->width, rect->height);
    if (show && !panel->IsShown())
        panel->Show();
    else if (!show && panel->IsShown())
        panel->Hide();
}

bool IsLayerManagementPanelShown()
{
    return g_panel && g_panel->IsShown();
}

bool GetLayerManagementPanelPlacement(uiPanelRect& rect, bool& shown)
{
    // Without a panel, rect and shown are left untouched.
    if (!g_panel)
        return false;
    const wxRect r = g_panel->GetRect();
    rect = {r.x, r.y, r.width, r.height};
    shown = g_panel->IsShown();
    return true;
}

void DeleteLayerManagementPanel(const vcCadLayerManager* layers)
{
    uiLayerManagementDialog* panel = g_panel;
    if (!panel)
        return;
    // The manager is read before Detach below. A panel is spared only if layers is given and it
    // watches a different manager; with a null layers, or when it watches none, it is deleted.
    const vcCadLayerManager* watched = panel->GetPresenter().GetManager();
    if (layers && watched && watched != layers)
        return;
    // The panel stops watching at once; the window itself goes when the events in hand are done.
    g_panel = nullptr;
    panel->GetPresenter().SetChangeHandler({});
    panel->GetPresenter().Detach();
    panel->Hide();
    panel->Destroy();
}

