#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmObjectNode.h"
#include "document/BramlexCadDoc.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentObjects.h"
#include "geometry/vdContourGroup.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

namespace {
constexpr unsigned kNoticeStyle = MB_USERICON;
// Vectors are taken coarser than the job's tolerance: the split works at the grid's scale.
constexpr double kSplitToleranceFactor = 10.0;
}  // namespace

bool BramlexCadDoc::SplitComponent()
{
    BramlexModelManager* manager = GetModelManager();
    if (!manager || IsAppWorking())
        return false;
    cmModelUpdateHold hold(manager, true, true);

    // One component preview and one vector that gives contours.
    const std::vector<vcCadObject*> selected = m_selection.ToVector();
    vcCadModelPreview* preview = nullptr;
    vcCadObject* vector = nullptr;
    if (selected.size() == 2) {
        for (vcCadObject* object : selected) {
            if (auto* p = dynamic_cast<vcCadModelPreview*>(object); p && !preview)
                preview = p;
            else if (!IsComponentObject(object) && !IsActiveComponentPreview(object))
                vector = object;
        }
    }
    const cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
    vdContourGroup contours(true);
    if (vector)
        vector->AppendContours(contours, kSplitToleranceFactor * GetDefaultTolerance(), nullptr);
    if (!node || contours.IsEmpty()) {
        utMessageBoxId(IdsSplitSelection, kNoticeStyle);
        return false;
    }

    // The split's own states make one step; the user's earlier steps are never part of it.
    const GUID component = node->GetGuid();
    std::vector<GUID> selection;
    for (vcCadObject* object : selected)
        selection.push_back(object->GetGuid());
    const bool changedBefore = m_changedWithoutUndo;
    const umUndoRedoState* previous = m_undo.PeekUndo();
    m_undo.Push(std::make_unique<umBatchUndoRedoState>(KindSplitComponent, true));
    const bool split = manager->ActivateComponent(component, true) && manager->SplitActiveComponent();
    m_undo.Push(std::make_unique<umBatchUndoRedoState>(KindSplitComponent, false));
    if (split)
        return true;

    // Failed or cancelled: the component closes unchanged, and whatever this command recorded is
    // taken back and forgotten.
    manager->DeactivateComponent(false);
    if (m_undo.PeekUndo() != previous) {
        EditUndo();
        m_undo.ClearRedo();
    }
    m_selection.Clear();
    for (const GUID& guid : selection)
        if (vcCadObject* object = m_layers.FindObjectByGuid(guid))
            m_selection.Add(object, true, true);
    // Undone and forgotten, the steps leave the job where it stood, saved or not.
    m_changedWithoutUndo = changedBefore;
    RedrawView(true);
    return false;
}
