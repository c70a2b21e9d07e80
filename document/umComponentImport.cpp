/*
 * Undo step for an imported component, made while the component is in the tree, so its mover
 * starts empty. Undo lets the mover take the node out and destroys the picture; Redo puts the node
 * back and has a new picture made for it. Node and picture are looked up by GUID each time, since
 * the picture object does not survive an Undo.
 */
#include "document/umComponentImport.h"

#include <algorithm>

#include "components/BramlexModelManager.h"
#include "document/umComponentObjects.h"
#include "drawing/umUndoDocument.h"
#include "drawing/vcCadObject.h"

IMPLEMENT_DYNAMIC(umComponentImport, umUndoRedoState)

umComponentImport::umComponentImport(int32_t kind, umUndoDocument* /*document*/, const cmObjectNode* node,
                                     const vcCadObject* preview)
    : umUndoRedoState(kind)
{
    if (node) {
        m_node = node->GetGuid();
        m_mover.SetGuids({m_node});
    }
    if (preview)
        m_preview = preview->GetGuid();
    else if (node)
        m_preview = node->GetPreviewObjectId();
}

bool umComponentImport::Undo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager)
        return false;
    const bool out = m_mover.TakeOut(manager);
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    // The lookup gives null for a nil GUID or a picture already gone, so an import without a
    // picture passes this step.
    if (vcCadObject* preview = umFindComponentObject(document, m_preview)) {
        umTakeComponentObjectOff(document, preview);
        umDestroyComponentObject(preview);
    }
    // TakeOut returns true even when it found no node, so IsOut() is needed to tell whether the
    // component really left.
    return out && m_mover.IsOut();
}

bool umComponentImport::Redo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager)
        return false;
    const bool back = m_mover.PutBack(manager);
    // A nil m_preview means the import had no picture, and none is made.
    if (cmObjectNode* node = manager->FindNode(m_node); node && !utIsNilUuid(m_preview))
        if (!manager->CreateComponentPreview(node, m_preview))
            return false;
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return back;
}

int32_t umComponentImport::GetMemorySize() const
{
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, baseMemorySize + m_mover.GetMemorySize()));
}
