// Editing one component: opening it into the working model, closing it (with or without the
// changes), and splitting it along vectors.
#include <memory>
#include <string>

#include "components/BramlexModelManager.h"
#include "components/cmActiveComponentNode.h"
#include "components/cmCellMask.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelManagerNotice.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"

namespace {
// The Cancel button lets the user stop PrepareForActivation before anything is baked.
constexpr unsigned kQuestionStyle = MB_OKCANCEL | MB_USERICON;
// Vectors are taken coarser than the job's tolerance: the split works at the grid's scale.
constexpr double kSplitToleranceFactor = 10.0;

// Nil stands for "no object" here: it is handed to the host when there is no active node, and
// written to the active node to clear its preview id.
GUID NilGuid()
{
    GUID nil;
    utCreateNilUuid(nil);
    return nil;
}
}  // namespace

// Looks the node up by the fixed kActiveGuid, the same id by which a commit removes it. The live
// count is tested first, so the tree isn't searched when no active node exists.
cmActiveComponentNode* BramlexModelManager::GetActiveComponentNode() const
{
    if (cmActiveComponentNode::GetLiveCount() < 1)
        return nullptr;
    return dynamic_cast<cmActiveComponentNode*>(FindNode(cmActiveComponentNode::kActiveGuid));
}

// Gives the id of the source component, not kActiveGuid. Without an active node, or with one whose
// source was taken, it returns false and leaves guid untouched.
bool BramlexModelManager::GetActiveComponentId(GUID& guid) const
{
    const cmActiveComponentNode* active = GetActiveComponentNode();
    const cmObjectNode* source = active ? active->GetSource() : nullptr;
    if (!source)
        return false;
    guid = source->GetGuid();
    return true;
}

// Turns the id into a cmInstanceNode that can be opened, or gives null. After a bake the component
// named by guid has been deleted and the result is a new node, so a caller must go on with the
// returned node.
cmInstanceNode* BramlexModelManager::PrepareForActivation(const GUID& guid, bool bakePlanes)
{
    if (utIsNilUuid(guid))
        return nullptr;
    cmObjectNode* node = FindNode(guid);
    if (!node || node->GetParent() != &m_root)
        return nullptr;
    // Planes, groups and envelopes do not survive the working model: such a component becomes one
    // plain component first.
    const bool planes = bakePlanes && (node->IsTiltActive() || node->IsFadeActive());
    // Groups and distorted nodes are baked whatever bakePlanes says; the flag covers just tilt and
    // fade. CommitActiveComponent passes false when it reopens a component, so those raise no
    // question there.
    if (planes || node->AsGroup() || dynamic_cast<cmDistortedInstanceNode*>(node)) {
        if (utMessageBoxId(IdsBakeBeforeEditing, kQuestionStyle) != IDOK)
            return nullptr;
        node = BakeComponent(guid, false, true, true);
    }
    if (dynamic_cast<cmDistortedInstanceNode*>(node))
        return nullptr;
    return dynamic_cast<cmInstanceNode*>(node);
}

// Swaps the component's node for a cmActiveComponentNode that holds it as source. The order
// matters: the new component is checked or baked first, then one already open is committed with
// its changes, and then the new node is built and put in. When the build is cancelled or fails,
// the instance stays in the tree and the result is false.
bool BramlexModelManager::ActivateComponent(const GUID& guid, bool bakePlanes)
{
    if (!m_roles.previews)
        return false;
    cmModelUpdateHold hold(this, true, true);
    if (utIsNilUuid(guid)) {
        utMessageBox(NullComponentText, MB_OK);
        return false;
    }
    if (guid == cmActiveComponentNode::kActiveGuid)
        return false;
    cmActiveComponentNode* current = GetActiveComponentNode();
    // The component being edited is out of the tree: asking for it again finds it here.
    if (current && current->GetSource() && current->GetSource()->GetGuid() == guid)
        return true;

    const cmObjectNode* named = FindNode(guid);
    // Read before PrepareForActivation, because baking deletes the node that named points to. It
    // decides below whether an empty working model is acceptable.
    const bool wasUnlinked = named && named->IsUnlinked();
    cmInstanceNode* instance = PrepareForActivation(guid, bakePlanes);
    if (!instance)
        return false;
    bool committed = false;
    if (current) {
        if (!current->GetSource())
            return false;
        committed = CommitActiveComponent(false, true);
    }

    cmMeshModel* working = GetWorkingModel();
    // Its heights are taken where its bounds say it lies: those of a component just placed are
    // brought up to date first.
    UpdateBounds();
    std::unique_ptr<utProgressBar> progress = ProgressBar();
    auto* active = new cmActiveComponentNode(instance, this, progress.get());
    progress.reset();
    if (active->WasCancelled()) {
        // The instance is still in the tree at this point. Taking it back out of the active node
        // before the delete leaves it with the tree alone.
        active->TakeSource();
        delete active;
        return false;
    }
    if (active->IsInvalid() || !working || (working->IsEmpty() && !wasUnlinked)) {
        active->TakeSource();
        utMessageBoxId(IdsCannotActivate, kNoticeStyle);
        delete active;
        return false;
    }
    const GUID instanceGuid = instance->GetGuid();
    // The active node goes in beside the instance before the instance leaves, so it gets the same
    // place in the order. RemoveNode only detaches: the instance lives on as the active node's
    // source.
    InsertNodeAfter(active, instanceGuid);
    RemoveNode(instanceGuid);
    UpdateBounds();

    m_roles.previews->DeleteActiveComponentPreviews();
    GUID marker = NilGuid(), layer = NilGuid();
    if (m_roles.previews->AddActiveComponentPreview(instance->GetPreviewObjectId(), marker, layer)) {
        active->SetPreviewObjectId(marker);
        active->SetPreviewLayerId(layer);
    }
    if (committed)
        UpdateCompositeModel(true, true);
    NotifyMonitors(cmNotifyActivated, active);
    return true;
}

// Closes the open component in one of two ways. If changes are wanted and the node is modified,
// the source is deleted under undo and a new component is made from the working model under the
// source's GUID. Otherwise the source goes back unchanged. With reactivate set and nothing to
// replace, it returns false at once and leaves the component open.
bool BramlexModelManager::CommitActiveComponent(bool reactivate, bool applyChanges)
{
    cmActiveComponentNode* active = GetActiveComponentNode();
    if (!m_roles.selection || !active)
        return false;
    const bool modified = active->IsModified();
    const bool replace = applyChanges && modified;
    if (!replace && reactivate)
        return false;
    // From here on this function owns the source and must either return it to the tree or delete
    // it.
    cmObjectNode* source = active->TakeSource();
    if (!source)
        return false;
    source->SetParent(nullptr);
    const GUID sourceGuid = source->GetGuid();
    const GUID activeGuid = cmActiveComponentNode::kActiveGuid;

    if (!replace) {
        bool result = false;
        if (source->IsUnlinked()) {
            delete source;
        } else {
            // The active node marks the place to return to, so it leaves the tree only after the
            // source is back beside it.
            InsertNodeAfter(source, activeGuid);
            RestoreComponentPreview(source, active);
            result = true;
        }
        RemoveNode(activeGuid);
        RemoveActiveComponentPreview(active);
        delete active;
        UpdateBounds();
        return result;
    }

    // The source leaves and the edited heights come in as one step, which undo takes back whole.
    m_roles.selection->BeginUndoBatch(KindEditComponent);
    // The source is put back just to be deleted again, because DeleteComponent records the state
    // from which undo can restore it.
    if (!source->IsUnlinked()) {
        InsertNodeBefore(source, activeGuid);
        RestoreComponentPreview(source, active);
        DeleteComponent(sourceGuid, true);
    } else {
        delete source;
    }
    source = nullptr;

    cmMeshModel* working = GetWorkingModel();
    cmInstanceNode* created = nullptr;
    if (working && !working->IsEmpty()) {
        // The active node is still in the tree to mark the spot. Preview and undo are off, because
        // the picture comes from RestoreComponentPreview and the creation is recorded further
        // down, once the GUID is final.
        created = CreateComponentFromModel(working, active->GetCombineMode(), false, active->GetName(), false,
                                           &activeGuid, false, false);
        working->Fill(cmMeshModel::NoHeight);
        if (created) {
            created->CopyFrom(static_cast<const cmObjectNode*>(active));
            // Taking over the source's GUID keeps lookups by that id working, such as the
            // reopening below and the one in DeactivateComponent.
            created->cmObjectNodeProperties::SetGuid(sourceGuid);
            RestoreComponentPreview(created, active);
        }
    }
    // Without new heights (all taken away, or too few to make a component) the component is gone,
    // and undo brings the source back. The active node never stays behind without a source: the
    // job could not be saved again.
    bool result = false;
    if (RemoveNode(activeGuid)) {
        if (created)
            m_roles.selection->PushComponentCreate(KindEditComponent, created, false);
        else
            RemoveActiveComponentPreview(active);
        delete active;
        active = nullptr;
        UpdateBounds();
        result = true;
    }
    m_roles.selection->EndUndoBatch(KindEditComponent);
    // Reopening comes after the batch is closed, so it is no part of the undo step. If the edit
    // left no component, the GUID finds nothing and the result is false.
    if (result && reactivate)
        return ActivateComponent(sourceGuid, false);
    return result;
}

// Once a source was found the result is true whatever the commit returned; the commit's result
// only decides whether the composite is rebuilt. With nothing open there is nothing to do, which
// also counts as success.
bool BramlexModelManager::DeactivateComponent(bool applyChanges)
{
    if (cmActiveComponentNode::GetLiveCount() < 1)
        return true;
    cmModelUpdateHold hold(this, true, true);
    cmActiveComponentNode* active = GetActiveComponentNode();
    const cmObjectNode* source = active ? active->GetSource() : nullptr;
    if (!source)
        return false;
    // The source may be gone after the commit: it is known by its GUID from here on.
    const GUID sourceGuid = source->GetGuid();
    // The commit may put a new node in the source's place, which then gets the same selection
    // state.
    const bool selected = source->IsSelected();
    if (CommitActiveComponent(false, applyChanges))
        UpdateCompositeModel(true, true);
    cmObjectNode* edited = FindNode(sourceGuid);
    NotifyMonitors(cmNotifyDeactivated, edited);
    if (edited)
        SetNodeSelected(sourceGuid, selected);
    return true;
}

// Hands the host the active marker's layer and object id while they still exist, and then removes
// the marker. A null or unlinked node gets no picture, yet the marker goes all the same.
bool BramlexModelManager::RestoreComponentPreview(cmObjectNode* node, cmActiveComponentNode* active)
{
    if (!m_roles.previews)
        return false;
    if (node && !node->IsUnlinked()) {
        const GUID nil = NilGuid();
        // The node's own preview id when it had one, so that the undo steps that name it still find it.
        m_roles.previews->PlaceComponentPreview(node, node->GetPreviewObjectId(), active ? active->GetPreviewLayerId() : nil,
                                      active ? active->GetPreviewObjectId() : nil);
    }
    RemoveActiveComponentPreview(active);
    return true;
}

bool BramlexModelManager::RemoveActiveComponentPreview(cmActiveComponentNode* active)
{
    if (!m_roles.previews || m_roles.previews->CountActiveComponentPreviews() < 1)
        return false;
    // If the node has no marker of its own, or the host fails to delete it, all active markers go
    // instead.
    if (!active || !active->HasPreviewObject() || !m_roles.previews->DeleteActiveComponentPreview(active->GetPreviewObjectId()))
        m_roles.previews->DeleteActiveComponentPreviews();
    if (active)
        active->SetPreviewObjectId(NilGuid());
    return true;
}

// Copies the cells that have a height and whose mask bit equals marked. Other target cells keep
// their values, so the target must be filled with NoHeight first to get one side alone. On a grid
// of two cells with heights 5 and 3 and just the first bit set, marked = true copies the 5,
// returns true and sets leftOut because of the 3.
bool BramlexModelManager::CopyMaskedCells(cmMeshModel* target, const cmMeshModel* source, const cmCellMask& mask,
                                          bool marked, bool* leftOut)
{
    if (leftOut)
        *leftOut = false;
    if (!target || !source || !target->HasGrid() || !source->HasGrid() || !target->HasSameGrid(*source) ||
        mask.width != source->m_columns || mask.height != source->m_rows || !mask.HasData())
        return false;
    bool copied = false;
    const float* from = source->GetValues();
    float* to = target->GetValues();
    for (int row = 0; row < source->m_rows; ++row)
        for (int column = 0; column < source->m_columns; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(source->m_columns) + column;
            // Empty cells count for neither side, so contours around nothing but empty cells copy
            // nothing.
            if (from[at] == cmMeshModel::NoHeight)
                continue;
            if (mask.GetBit(column, row) == marked) {
                to[at] = from[at];
                copied = true;
            } else if (leftOut) {
                *leftOut = true;
            }
        }
    target->InvalidateHeightRange();
    return copied;
}

// Commits pending edits, builds a mask from the selected vectors, copies each side in turn into
// the working relief and makes a component from each. Closed vectors part inside from outside; a
// single open vector parts its two sides.
bool BramlexModelManager::SplitActiveComponent()
{
    if (IsAppWorking() || !(m_roles.job && m_roles.selection) || !GetActiveComponentNode())
        return false;
    cmModelUpdateHold hold(this, true, true);
    // The result is ignored because false also means that nothing was modified and the component
    // is still open. A real commit replaces the active node, so the pointers are fetched only
    // afterwards.
    CommitActiveComponent(true, true);
    cmActiveComponentNode* active = GetActiveComponentNode();
    cmMeshModel* working = GetWorkingModel();
    if (!active || !working || !working->HasGrid())
        return false;

    std::unique_ptr<vdContourGroup> contours =
        m_roles.selection->GetSelectionContours(kSplitToleranceFactor * m_roles.job->GetDefaultTolerance());
    const int open = contours ? contours->CountOpen() : 0;
    // Accepted are closed contours in any number, or one open contour alone. One open and two
    // closed give open = 1 and a count of 3, which is refused.
    if (!contours || contours->IsEmpty() || (open > 0 && contours->GetCount() > 1)) {
        utMessageBoxId(IdsSplitNeedsVectors, kNoticeStyle);
        return false;
    }

    cmCellMask mask(working->m_columns, working->m_rows);
    if (open == 0) {
        // The mask's vertices fall on the grid's points: a cell goes with the inside when its
        // point lies inside or on a contour.
        geBox2 box;
        working->GetBounds(box);
        if (!RasteriseContoursToMask(mask, box, contours.get())) {
            utMessageBoxId(IdsSplitNeedsVectors, kNoticeStyle);
            return false;
        }
    } else {
        std::unique_ptr<utProgressBar> progress = ProgressBar();
        if (!mask.MarkSideOfContour(*working, *contours->GetFirstContour(), progress.get(),
                                    kSplitToleranceFactor * m_roles.job->GetDefaultTolerance()))
            return false;
    }

    RebuildCompositeModel();
    rlfDrawableRelief* relief = GetWorkingRelief();
    if (!relief || !relief->HasSameGrid(*working))
        return false;
    relief->Fill(cmMeshModel::NoHeight);

    const std::wstring name = active->GetName();
    const int mode = active->GetCombineMode();
    const GUID activeGuid = cmActiveComponentNode::kActiveGuid;
    bool leftOut = false;
    // If leftOut stays false, the other side has no heights. Testing it here stops a one-sided
    // split before an undo batch or a component exists.
    if (!CopyMaskedCells(relief, working, mask, true, &leftOut) || !leftOut) {
        utMessageBoxId(IdsSplitOneSide, kNoticeStyle);
        return false;
    }
    m_roles.selection->BeginUndoBatch(KindSplitComponent);
    cmInstanceNode* a = CreateComponentFromModel(relief, mode, false, name + L" - A", true, &activeGuid, true, true);
    cmInstanceNode* b = nullptr;
    if (a) {
        relief->Fill(cmMeshModel::NoHeight);
        if (CopyMaskedCells(relief, working, mask, false, &leftOut) && leftOut) {
            const GUID besideA = a->GetGuid();
            b = CreateComponentFromModel(relief, mode, false, name + L" - B", true, &besideA, true, true);
        } else {
            utMessageBoxId(IdsSplitOneSide, kNoticeStyle);
        }
    }
    relief->Fill(cmMeshModel::NoHeight);
    if (!b) {
        m_roles.selection->EndUndoBatch(KindSplitComponent);
        return false;
    }
    const GUID sourceGuid = active->GetSource() ? active->GetSource()->GetGuid() : NilGuid();
    const GUID aPreview = a->GetPreviewObjectId();
    // With the working model empty, the commit inside DeactivateComponent finds no heights and
    // makes no further component beside A and B.
    working->Fill(cmMeshModel::NoHeight);
    DeactivateComponent(true);
    // Closing an emptied component already deleted its source; one left in the tree goes now.
    if (!utIsNilUuid(sourceGuid) && FindNode(sourceGuid))
        DeleteComponent(sourceGuid, true);
    m_roles.selection->EndUndoBatch(KindSplitComponent);
    UpdateCompositeModel(true, true);
    m_roles.selection->SetModified();
    m_roles.selection->ClearSelection();
    m_roles.selection->SelectObject(aPreview);
    Redraw2dView();
    return true;
}
