/*
 * Mirrors a job's ordinary layers as rows with one selected index, and carries out the panel's
 * commands on the real layers. A command changes the layer, updates the mirror where needed,
 * publishes the changed parts to the window and marks the job modified. Changes made elsewhere
 * come in through the layer manager's notifications at the end and refresh the same mirror. While
 * the mirror or the controls are being refilled, m_refilling is set, so that list events caused by
 * the refill are not taken for user actions. The commands that change layers first ask Document,
 * which yields the job only while its layer manager is the one being watched.
 */
#include "forms/uiLayerManagementPresenter.h"

#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "document/uiFormShell.h"
#include "forms/uiLayerDeletePresenter.h"
#include "forms/uiLayerNewPresenter.h"
#include "forms/uiNoticeStyle.h"
#include "util/utMessageBox.h"

namespace {
// Sets a flag for the life of the scope and puts back what it was.
class FlagScope {
public:
    // The old value is kept because scopes nest: an inner one must not clear the flag while an
    // outer one is still refilling.
    explicit FlagScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_was; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};
}  // namespace

uiLayerManagementPresenter::uiLayerManagementPresenter(BramlexCadDoc* job)
    : vcCadLayerMonitor(job ? job->GetLayerManager() : nullptr), m_job(job)
{
}

uiLayerManagementPresenter::~uiLayerManagementPresenter() = default;

void uiLayerManagementPresenter::SetJob(BramlexCadDoc& job)
{
    // Asked before m_job is replaced, since Document depends on it. If the job was already shown,
    // the mirror stays as it is.
    const bool shown = Document() == &job;
    m_job = bcdDocumentRef(job);
    if (shown)
        return;
    if (GetManager() != job.GetLayerManager())
        job.GetLayers().AddMonitor(this);
    OnLayersChanged();
}

BramlexCadDoc* uiLayerManagementPresenter::Document() const
{
    BramlexCadDoc* doc = m_job.Get();
    // After Detach, or when another manager is watched, the job no longer matches the rows, so
    // null is returned and the commands do nothing.
    return doc && GetManager() == doc->GetLayerManager() ? doc : nullptr;
}

vcCadLayer* uiLayerManagementPresenter::GetSelectedLayer() const
{
    return m_selected >= 0 && m_selected < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(m_selected)].layer
                                                                          : nullptr;
}

int uiLayerManagementPresenter::IndexOf(const vcCadLayer* layer) const
{
    // A null or unlisted layer gives -1, which UpdateLayerItem and SelectItem both ignore.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (layer && m_rows[i].layer == layer)
            return static_cast<int>(i);
    return -1;
}

void uiLayerManagementPresenter::Publish(unsigned parts)
{
    if (!m_changed || parts == 0)
        return;
    // The flag stays set while the handler writes to the controls, so the selection and check
    // events this sets off are dropped in OnItemSelected and OnItemCheckChanged.
    FlagScope refilling(m_refilling);
    m_changed(parts);
}

void uiLayerManagementPresenter::MarkModified(bool redraw)
{
    if (BramlexCadDoc* doc = Document()) {
        // Callers pass false when the drawing looks the same afterwards, as with a rename or a
        // change of active layer.
        if (redraw)
            doc->RedrawView(true);
        doc->SetModifiedFlag(true);
    }
}

// ---------------------------------------------------------------------------------------------
// The mirror

void uiLayerManagementPresenter::RefreshList()
{
    {
        FlagScope refilling(m_refilling);
        vcCadLayerManager* layers = GetManager();
        if (!Document() || !layers) {
            m_rows.clear();
            m_selected = -1;
        } else {
            vcCadLayer* active = layers->GetActiveLayer();
            int index = 0;
            for (vcCadLayer* layer : layers->GetLayers()) {
                // Index counts only listed layers: for A, a system layer and B, the rows are A at
                // 0 and B at 1. Row numbers therefore differ from positions in the manager.
                if (layer->IsSystemLayer())
                    continue;
                UpdateLayerItem(index, layer, index >= static_cast<int>(m_rows.size()));
                ++index;
            }
            // Cuts off rows left from a longer list: after five rows, three layers leave index at
            // 3 and the last two go.
            m_rows.resize(static_cast<size_t>(index));
            // Cleared first because SelectItem ignores -1; if the active layer is not listed,
            // nothing stays selected.
            m_selected = -1;
            SelectItem(IndexOf(active));
        }
    }
    UpdateMoveButtons();
    UpdateToggleAllCheck();
    // Rename is included because updating a row also switches the rename button off. The details
    // are not refreshed here, so callers follow with UpdateDetails.
    Publish(Items | Selection | MoveButtons | ToggleAllState | Rename);
}

void uiLayerManagementPresenter::UpdateLayerItem(int index, vcCadLayer* layer, bool insert)
{
    if (index < 0 || !layer)
        return;
    Row row;
    row.layer = layer;
    row.text = layer->GetName();
    row.checked = layer->IsVisible();
    if (layer->IsLocked())
        row.image = layer->IsVisible() ? ImageLockedVisible : ImageLockedHidden;
    else
        row.image = layer->IsVisible() ? ImageVisible : ImageHidden;
    // An insert position beyond the end is clamped to it, so the row is appended.
    if (insert || index >= static_cast<int>(m_rows.size()))
        m_rows.insert(m_rows.begin() + std::min<size_t>(static_cast<size_t>(index), m_rows.size()), row);
    else
        m_rows[static_cast<size_t>(index)] = row;
    m_renameEnabled = false;
}

void uiLayerManagementPresenter::SelectItem(int index)
{
    // An index out of range keeps the former selection. Publishing is left to the caller.
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    m_selected = index;
}

void uiLayerManagementPresenter::UpdateDetails()
{
    // Starting from a fresh value keeps the previous layer's data from lingering when nothing is
    // selected.
    LayerDetails details;
    if (vcCadLayer* layer = GetSelectedLayer()) {
        details.enabled = true;
        details.name = layer->GetName();
        details.visible = layer->IsVisible();
        details.locked = layer->IsLocked();
        details.colour = layer->GetColour();
    }
    m_details = details;
    Publish(Details);
}

void uiLayerManagementPresenter::UpdateMoveButtons()
{
    const int count = static_cast<int>(m_rows.size());
    // With three rows, row 0 can only go down, row 1 both ways and row 2 only up; a selection of
    // -1 allows neither.
    m_canUp = count > 1 && m_selected > 0;
    m_canDown = count > 1 && m_selected >= 0 && m_selected < count - 1;
    Publish(MoveButtons);
}

void uiLayerManagementPresenter::UpdateToggleAllCheck()
{
    int listed = 0, visible = 0;
    // Counted from the manager and not from the rows, so the result does not depend on the mirror
    // being up to date.
    if (const vcCadLayerManager* layers = GetManager())
        for (const vcCadLayer* layer : layers->GetLayers())
            if (!layer->IsSystemLayer()) {
                ++listed;
                visible += layer->IsVisible();
            }
    // Zero visible is tested first, so an empty list counts as NoneVisible and not as AllVisible.
    m_toggleAll = visible == 0 ? NoneVisible : visible == listed ? AllVisible : SomeVisible;
    Publish(ToggleAllState);
}

// ---------------------------------------------------------------------------------------------
// Commands

void uiLayerManagementPresenter::OnToggleAll()
{
    vcCadLayerManager* layers = GetManager();
    if (!Document() || !layers)
        return;
    // The layers are collected and counted before any is changed, because one decision applies to
    // them all.
    std::vector<vcCadLayer*> listed;
    int visible = 0;
    for (vcCadLayer* layer : layers->GetLayers())
        if (!layer->IsSystemLayer()) {
            listed.push_back(layer);
            visible += layer->IsVisible();
        }
    // With four layers, one visible gives 1 < 2 and shows all, while two visible gives 2 < 2,
    // which is false, and hides all.
    const int n = static_cast<int>(listed.size());
    if (n == 0)
        return;
    // One layer is simply inverted; of more, a minority visible shows all, else all are hidden.
    const bool show = n == 1 ? !listed.front()->IsVisible() : visible < n / 2;
    for (vcCadLayer* layer : listed) {
        layer->SetVisible(show);
        layer->NotifyChanged();
    }
    UpdateToggleAllCheck();
    MarkModified(true);
}

void uiLayerManagementPresenter::ToggleLayerVisibility(vcCadLayer* layer)
{
    BramlexCadDoc* doc = Document();
    if (!doc || !layer)
        return;
    // Remembered before the switch, because the selection needs cleaning only when the layer has
    // just been hidden.
    const bool wasVisible = layer->IsVisible();
    layer->SetVisible(!wasVisible);
    layer->NotifyChanged();
    // What cannot be seen cannot stay selected.
    vcSelectionList& selection = doc->GetSelectionList();
    if (wasVisible && !selection.IsEmpty() && selection.RemoveObjectsOnLayer(layer->GetGuid()) > 0)
        BramlexCadDoc::GetShell().UpdateSelectionStatus();
    {
        FlagScope refilling(m_refilling);
        // The flag covers the mirror update alone; Publish below sets it again for the controls.
        UpdateLayerItem(IndexOf(layer), layer, false);
    }
    Publish(Items | Rename);
    MarkModified(true);
}

void uiLayerManagementPresenter::OnLayerVisible()
{
    ToggleLayerVisibility(GetSelectedLayer());
}

void uiLayerManagementPresenter::OnLayerLocked(bool locked)
{
    vcCadLayer* layer = GetSelectedLayer();
    if (!Document() || !layer)
        return;
    // Unlike visibility, the lock takes the state passed in and is not inverted.
    layer->SetLocked(locked);
    layer->NotifyChanged();
    {
        FlagScope refilling(m_refilling);
        UpdateLayerItem(IndexOf(layer), layer, false);
    }
    Publish(Items | Rename);
    MarkModified(true);
}

void uiLayerManagementPresenter::OnLayerColour(uint32_t colour)
{
    vcCadLayer* layer = GetSelectedLayer();
    if (!Document() || !layer)
        return;
    // The rows hold no colour, so none is updated here.
    layer->SetColour(colour);
    layer->NotifyChanged();
    MarkModified(true);
}

void uiLayerManagementPresenter::OnMoveUp()
{
    MoveActiveLayer(true);
}

void uiLayerManagementPresenter::OnMoveDown()
{
    MoveActiveLayer(false);
}

void uiLayerManagementPresenter::MoveActiveLayer(bool up)
{
    BramlexCadDoc* doc = Document();
    if (!doc)
        return;
    vcCadLayerManager& layers = doc->GetLayers();
    // The layer moved is the manager's active one, not the one looked up through m_selected.
    vcCadLayer* layer = layers.GetActiveLayer();
    if (!layer || !(up ? layers.MoveLayerUp(layer) : layers.MoveLayerDown(layer)))
        return;
    // Reached only when the manager really moved the layer, so a refused move leaves no undo step.
    // The step names the layer by its GUID and keeps the direction.
    doc->AddUndoState(std::make_unique<umLayerOrderChange>(
        up ? umLayerOrderChange::KindMoveUp : umLayerOrderChange::KindMoveDown, layer->GetGuid(), up));
    doc->RedrawView(true);
}

void uiLayerManagementPresenter::OnNewLayer()
{
    BramlexCadDoc* doc = Document();
    if (!doc || !m_runNew)
        return;
    // Kept because the dialog may leave a different layer active; the earlier one is put back
    // below unless makeActive is set.
    vcCadLayer* previous = doc->GetLayers().PeekActiveLayer();
    uiLayerNewPresenter dialog(doc, true);
    // Both are required: the dialog ended with OK and a layer really came out of it.
    const bool created = m_runNew(dialog) && dialog.GetCreatedLayer();
    if (previous && !dialog.makeActive)
        doc->GetLayers().SetActiveLayer(previous);
    if (created)
        MarkModified(false);
}

void uiLayerManagementPresenter::OnDeleteLayer()
{
    BramlexCadDoc* doc = Document();
    vcCadLayer* layer = GetSelectedLayer();
    if (!doc || !layer)
        return;
    vcCadLayerManager& layers = doc->GetLayers();
    // The last ordinary layer cannot be deleted; a bitmap layer is exempt from this test.
    if (layers.GetOrdinaryLayerCount() <= 1 && !layer->IsBitmapLayer()) {
        utMessageBoxId(IdsOnlyLayer, kFormNoticeStyle);
        return;
    }
    const bool hasObjects = layer->GetObjectCount() > 0;
    vcCadLayer* target = nullptr;
    // An empty layer needs no question about its objects, so the dialog is skipped and target
    // stays null.
    if (hasObjects) {
        uiLayerDeletePresenter dialog(layer, &layers);
        if (!dialog.CanOpen() || !m_runDelete || !m_runDelete(dialog))
            return;
        target = dialog.GetResult();
    }
    // The batch state with true and the one with false below enclose the steps of this deletion.
    // The dialog has been answered by now, so cancelling leaves no open batch.
    doc->AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDelete, true));
    if (hasObjects) {
        if (target) {
            // The undo state receives the layer's object list, so it has to be made before
            // MoveObjectsTo empties the layer. The deleting branch keeps the same order.
            doc->AddUndoState(std::make_unique<umVectorLayerMoveState>(KindDelete, &layer->GetObjects(), layer, target));
            layer->MoveObjectsTo(target);
        } else {
            doc->AddUndoState(std::make_unique<umVectorDeleteState>(KindDelete, &layer->GetObjects()));
            // The objects go: none of them may stay in the selection.
            vcSelectionList& selection = doc->GetSelectionList();
            if (!selection.IsEmpty() && selection.RemoveObjectsOnLayer(layer->GetGuid()) > 0)
                BramlexCadDoc::GetShell().UpdateSelectionStatus();
            layer->DeleteAllObjects();
        }
    }
    doc->AddUndoState(std::make_unique<umLayerDeleteState>(KindDelete, layer, &layers));
    doc->AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDelete, false));
    layers.RemoveLayer(layer);
    doc->RedrawView(true);
    doc->SetModifiedFlag(true);
    delete layer;
}

bool uiLayerManagementPresenter::NameInUse(const std::wstring& name) const
{
    const vcCadLayerManager* layers = GetManager();
    return layers && uiFindLayerNamedNoCase(*layers, name);
}

std::wstring uiLayerManagementPresenter::OnRename(const std::wstring& text)
{
    vcCadLayer* layer = GetSelectedLayer();
    if (!Document() || !layer)
        return text;
    // Both names are trimmed before they are compared, so added spaces alone are no rename.
    const std::wstring name = uiTrimLayerName(text);
    const std::wstring old = uiTrimLayerName(layer->GetName());
    // An empty name or one another layer has (case ignored) puts the old name back.
    if (name.empty())
        return layer->GetName();
    if (name == old)
        return text;
    if (NameInUse(name))
        return layer->GetName();
    layer->SetName(name);
    // A rename is no undo step, but the job has changed and must be offered for saving.
    MarkModified(false);
    return layer->GetName();
}

void uiLayerManagementPresenter::OnNameChanged(const std::wstring& text)
{
    const std::wstring name = uiTrimLayerName(text);
    // Checked again at every edit, so the button is enabled only while the typed name could be
    // accepted.
    m_renameEnabled = GetSelectedLayer() && !name.empty() && !NameInUse(name);
    Publish(Rename);
}

void uiLayerManagementPresenter::OnNameKillFocus(const std::wstring& text)
{
    const std::wstring name = uiTrimLayerName(text);
    // Leaving the field with a usable name applies it, just as the Rename button does; otherwise
    // only the button is disabled.
    if (GetSelectedLayer() && !name.empty() && !NameInUse(name)) {
        OnRename(text);
        return;
    }
    m_renameEnabled = false;
    Publish(Rename);
}

// ---------------------------------------------------------------------------------------------
// List notifications

void uiLayerManagementPresenter::OnItemSelected(int index)
{
    if (m_refilling || index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    BramlexCadDoc* doc = Document();
    if (!doc)
        return;
    // Set before the layer is made active, so that a resulting OnActiveLayerChanged finds the
    // index already current and does not publish the selection again.
    m_selected = index;
    doc->GetLayers().SetActiveLayer(m_rows[static_cast<size_t>(index)].layer);
    UpdateDetails();
    MarkModified(false);
}

void uiLayerManagementPresenter::OnItemCheckChanged(int index, bool checked)
{
    if (m_refilling || index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    // Taken from the row, since the check box clicked need not belong to the selected layer.
    vcCadLayer* layer = m_rows[static_cast<size_t>(index)].layer;
    // A check box that already says what the layer is changes nothing.
    if (checked != layer->IsVisible())
        ToggleLayerVisibility(layer);
    OnListClick();
}

void uiLayerManagementPresenter::OnListClick()
{
    // Gives the keyboard back to the drawing view after a click in the list.
    uiGetFormShell().FocusView();
}

void uiLayerManagementPresenter::OnListDoubleClick(int index)
{
    BramlexCadDoc* doc = Document();
    // Only a double click on the selected row counts. Testing index >= 0 keeps -1 from matching an
    // empty selection.
    if (doc && index >= 0 && index == m_selected)
        doc->OnSelectCurrentLayer();
}

// ---------------------------------------------------------------------------------------------
// The layer manager's notifications

void uiLayerManagementPresenter::OnLayerChanged(vcCadLayer* layer)
{
    {
        FlagScope refilling(m_refilling);
        // For an unlisted layer IndexOf gives -1 and no row changes; the details and the
        // toggle-all state are still refreshed.
        UpdateLayerItem(IndexOf(layer), layer, false);
    }
    Publish(Items | Rename);
    UpdateDetails();
    UpdateToggleAllCheck();
}

void uiLayerManagementPresenter::OnActiveLayerChanged(vcCadLayer* layer)
{
    const int index = IndexOf(layer);
    // An unlisted layer becoming active leaves the former row selected.
    if (index >= 0 && index != m_selected) {
        SelectItem(index);
        Publish(Selection);
    }
    UpdateDetails();
    UpdateMoveButtons();
}

void uiLayerManagementPresenter::OnLayersChanged()
{
    // Rows are rebuilt before the details, which are read from the newly selected row.
    RefreshList();
    UpdateDetails();
}
