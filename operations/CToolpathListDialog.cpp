/*
 * Keeps a panel's list, buttons and check boxes in step with the toolpath manager and the open
 * job's system layer. OnInitDialog creates the list through the binder, wires the controls, fills
 * them and anchors them. After that the manager's notifications refresh one row, the selection or
 * the whole list. Clicks change the manager, the layer or the cut width setting first, and the
 * controls are then set again from that state rather than from the click.
 */
#include "operations/CToolpathListDialog.h"

#include <wx/checkbox.h>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "operations/uiToolpathManagementDialog.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utStringTable.h"

namespace {
// The list lives in the frame across jobs (it is not opened on one): it shows and draws the
// toolpaths of whichever job is open.
vcCadLayer* SystemLayer(BramlexCadDoc*& doc)
{
    // doc is set even when no layer is returned. Callers use doc only after finding a layer, which
    // implies that doc is not null.
    doc = GetActiveCadDoc();
    return doc ? doc->GetLayers().GetSystemLayer(false) : nullptr;
}
}  // namespace

CToolpathListDialog::CToolpathListDialog(mcToolpathManager& manager)
    : mcToolpathMonitor(&manager), m_model(manager), m_binder(m_model, this, IdList)
{
}

CToolpathListDialog::~CToolpathListDialog()
{
    // Detached while m_binder and m_model still exist: members are destroyed before the monitor
    // base, so a later notification would reach a destroyed list binder.
    Detach();
}

bool CToolpathListDialog::OnInitDialog()
{
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    uiSetButtonIcon(this, IdUp, IconUp);
    uiSetButtonIcon(this, IdDown, IconDown);
    uiSetButtonIcon(this, IdManagement, IconManagement);
    const std::pair<int, unsigned> tips[] = {{IdUp, TipUp}, {IdDown, TipDown}, {IdManagement, TipManagement}};
    for (const auto& [id, tip] : tips)
        if (wxWindow* w = FindWindow(id))
            w->SetToolTip(wxString(utGetString(tip)));
    // The binder needs its list before the filling, selecting and column fitting below, so a
    // failure here ends the set-up.
    if (!m_binder.Create(IdList))
        return false;
    for (int id : {IdUp, IdDown, IdManagement})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnCommand(id); }, id);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPreviewsClicked(); }, IdPreviews);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCutWidthClicked(); }, IdCutWidth);
    m_binder.SetAfterChange([this] { UpdateControls(); });
    m_binder.Fill();
    UpdateCheckBoxes();
    UpdateControls();
    for (int id : {IdCutWidth, IdManagement})
        if (wxWindow* w = FindWindow(id))
            w->Hide();
    m_layout.Add(this, IdList, uiAnchoredLayout::All);
    for (int id : {IdUp, IdDown, IdManagement})
        m_layout.Add(this, id, uiAnchoredLayout::Right | uiAnchoredLayout::Bottom);
    m_layout.Add(this, IdPreviews, uiAnchoredLayout::Left | uiAnchoredLayout::Bottom);
    m_layout.Add(this, IdCutWidth, uiAnchoredLayout::Left | uiAnchoredLayout::Bottom);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The list must have its new width before its column is fitted to it. Skip then leaves the
        // event to the default size handling.
        m_layout.Apply(this);
        m_binder.FitColumn();
        Refresh();
        event.Skip();
    });
    m_layout.Apply(this);
    m_ready = true;
    return true;
}

void CToolpathListDialog::OnToolpathChanged(mcToolpath* toolpath)
{
    if (!toolpath || !GetManager())
        return;
    const int index = GetManager()->GetToolpathIndex(toolpath->GetUUID());
    // A negative index means that the manager does not list this toolpath, so there is no row to
    // refresh.
    if (index < 0)
        return;
    m_binder.UpdateRow(index);
    UpdateCheckBoxes();
}

void CToolpathListDialog::OnCurrentToolpathChanged(mcToolpath* toolpath)
{
    if (toolpath && GetManager())
        m_binder.SelectRow(GetManager()->IndexOfToolpath(toolpath));
    // Runs for a null toolpath too, since losing the current toolpath also changes which moves are
    // possible.
    UpdateControls();
}

void CToolpathListDialog::OnToolpathsChanged()
{
    m_binder.Fill();
    UpdateControls();
    UpdateCheckBoxes();
}

bool CToolpathListDialog::UpdateControls()
{
    const uiToolpathListModel::MoveButtons buttons = m_model.GetMoveButtons();
    if (wxWindow* up = FindWindow(IdUp))
        up->Enable(buttons.up);
    if (wxWindow* down = FindWindow(IdDown))
        down->Enable(buttons.down);
    return true;
}

void CToolpathListDialog::UpdateCheckBoxes()
{
    auto* previews = dynamic_cast<wxCheckBox*>(FindWindow(IdPreviews));
    auto* cutWidth = dynamic_cast<wxCheckBox*>(FindWindow(IdCutWidth));
    BramlexCadDoc* doc = nullptr;
    vcCadLayer* layer = SystemLayer(doc);
    // Setting a check box from code sends no wxEVT_CHECKBOX, so this cannot run the click handlers
    // again.
    if (previews)
        previews->Set3StateValue(!layer ? wxCHK_UNDETERMINED : layer->IsVisible() ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    if (cutWidth) {
        cutWidth->Set3StateValue(!layer                                            ? wxCHK_UNDETERMINED
                                 : uiToolpathListModel::IsPreviewCutWidthShown() ? wxCHK_CHECKED
                                                                                  : wxCHK_UNCHECKED);
        cutWidth->Enable(layer && layer->IsVisible());
    }
}

void CToolpathListDialog::OnCommand(int id)
{
    mcToolpathManager* manager = GetManager();
    if (!manager)
        return;
    switch (id) {
    case IdUp: manager->MoveCurrentUp(); break;
    case IdDown: manager->MoveCurrentDown(); break;
    case IdManagement: {
        uiToolpathManagementDialog* window = uiGetToolpathManagementDialog();
        // Toggles the window: one that does not exist or is hidden gets shown, a visible one gets
        // hidden.
        ShowToolpathManagementPanel(!window || !window->IsShown(), nullptr);
        break;
    }
    default: break;
    }
    UpdateControls();
}

void CToolpathListDialog::OnPreviewsClicked()
{
    BramlexCadDoc* doc = nullptr;
    if (vcCadLayer* layer = SystemLayer(doc)) {
        layer->SetVisible(!layer->IsVisible());
        layer->NotifyChanged();
        doc->RedrawView(true);
    }
    // Needed without a job as well: the click has already changed the box, and this puts it back
    // to undetermined.
    UpdateCheckBoxes();
}

void CToolpathListDialog::OnCutWidthClicked()
{
    BramlexCadDoc* doc = nullptr;
    if (vcCadLayer* layer = SystemLayer(doc)) {
        uiToolpathListModel::SetPreviewCutWidthShown(!uiToolpathListModel::IsPreviewCutWidthShown());
        // A hidden layer shows no previews, so the changed setting needs no redraw until the layer
        // is visible.
        if (layer->IsVisible())
            doc->RedrawView(true);
    }
    UpdateCheckBoxes();
}
