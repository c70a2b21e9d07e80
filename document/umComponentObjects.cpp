/*
 * Moves the pictures of components between the drawing's layers and memory files for the undo
 * states. Saving looks the objects up by GUID, writes them to a file and destroys them; loading
 * reads them back, checks them, renders them and reinserts them. The components themselves stay in
 * the tree, because an object drops its component GUID before it is deleted. Dissolving a group
 * combines a save of its one picture with the ungrouping.
 */
#include "document/umComponentObjects.h"

#include "components/BramlexModelManager.h"
#include "drawing/umUndoDocument.h"
#include "drawing/umVectorUndoRedoState.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "drawing/vcSelectionList.h"

namespace {
// Both tests must hold: the object counts as a component object and really is a preview. The other
// functions use a null result to reject foreign objects.
vcComponentPreview* PreviewOf(vcCadObject* object)
{
    return IsComponentObject(object) ? dynamic_cast<vcComponentPreview*>(object) : nullptr;
}

// A list read back that is not used: its objects let go of their components before they go.
void DiscardList(std::unique_ptr<vcCadObjectList>& list)
{
    if (!list)
        return;
    for (vcCadObject* object : list->ToVector())
        if (auto* preview = dynamic_cast<vcComponentPreview*>(object))
            preview->ClearComponentId();
    list.reset();
}
}  // namespace

vcCadObject* umFindComponentObject(umUndoDocument* document, const GUID& guid)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    vcCadObject* object = layers && !utIsNilUuid(guid) ? layers->FindObjectByGuid(guid) : nullptr;
    return PreviewOf(object) ? object : nullptr;
}

bool umTakeComponentObjectOff(umUndoDocument* document, vcCadObject* object)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers || !object)
        return false;
    // Deselected while still on its layer, so the selection list is not left pointing to an object
    // the caller may destroy next.
    if (object->IsSelected())
        if (vcSelectionList* selection = document->GetSelection())
            selection->Remove(object, false);
    object->SetSelected(false);
    if (vcComponentPreview* preview = PreviewOf(object))
        preview->DeleteImage();
    return layers->RemoveObject(object);
}

void umDestroyComponentObject(vcCadObject* object)
{
    if (auto* preview = dynamic_cast<vcComponentPreview*>(object))
        preview->ClearComponentId();
    delete object;
}

std::unique_ptr<CMemFile> umSaveComponentObjects(umUndoDocument* document, const std::vector<GUID>& guids, int count,
                                                 std::vector<GUID>* nodes)
{
    // All GUIDs are resolved before the first object is touched, so one unknown GUID ends the call
    // with the drawing unchanged. The GUIDs must differ, since each entry leads to one deletion
    // below.
    std::vector<vcCadObject*> objects;
    for (const GUID& guid : guids) {
        vcCadObject* object = umFindComponentObject(document, guid);
        if (!object)
            return nullptr;
        objects.push_back(object);
    }
    // An empty list gives none too, so a caller for whom no pictures is a valid case must test for
    // that first. A count of 0 accepts any number of objects from one up.
    if (objects.empty() || (count > 0 && static_cast<int>(objects.size()) != count))
        return nullptr;
    vcCadObjectList list(false);
    for (vcCadObject* object : objects) {
        if (vcSelectionList* selection = document->GetSelection(); selection && object->IsSelected())
            selection->Remove(object, false);
        object->SetSelected(false);
        PreviewOf(object)->DeleteImage();
        list.AddTail(object);
    }
    std::unique_ptr<CMemFile> file = umVectorUndoRedoState::SaveObjects(&list);
    if (!file)
        return nullptr;
    for (vcCadObject* object : objects) {
        // Read before the object is destroyed, as that clears its component GUID. The GUIDs are
        // appended, in the order of guids, to whatever the vector holds.
        if (nodes)
            nodes->push_back(PreviewOf(object)->GetComponentId());
        document->GetLayerManager()->RemoveObject(object);
        umDestroyComponentObject(object);
    }
    return file;
}

bool umLoadComponentObjects(umUndoDocument* document, std::unique_ptr<CMemFile>& file, int count, const GUID* node,
                            std::vector<GUID>* loaded)
{
    if (!document || !document->GetLayerManager() || !file)
        return false;
    std::unique_ptr<vcCadObjectList> list(umVectorUndoRedoState::LoadObjects(file.get()));
    if (!list)
        return false;
    const std::vector<vcCadObject*> objects = list->ToVector();
    // With count 1, a file holding two objects is refused, as is one holding none. The loop below
    // then refuses the whole list if a single object is not a preview.
    bool ok = count <= 0 || static_cast<int>(objects.size()) == count;
    for (vcCadObject* object : objects)
        ok = ok && PreviewOf(object);
    if (!ok) {
        DiscardList(list);
        return false;
    }
    for (vcCadObject* object : objects) {
        vcComponentPreview* preview = PreviewOf(object);
        // Replaces the component GUID the object was saved with, before the image is rebuilt.
        // Without a node the saved one stays, as when members get their own pictures back.
        if (node)
            preview->SetComponentId(*node);
        preview->RebuildImage();
        if (loaded)
            loaded->push_back(object->GetGuid());
    }
    file.reset();
    return umVectorUndoRedoState::ReinsertObjects(list.get(), document, false);
}

std::unique_ptr<CMemFile> umDissolveComponentGroup(umUndoDocument* document, BramlexModelManager* manager,
                                                   const GUID& group, const GUID& picture)
{
    cmObjectNode* node = manager ? manager->FindNode(group) : nullptr;
    if (!node || !node->AsGroup())
        return nullptr;
    // The picture is saved first: if it is missing, the group is not dissolved.
    std::unique_ptr<CMemFile> saved = umSaveComponentObjects(document, {picture}, 1, nullptr);
    if (!saved || !manager->UngroupGroup(group))
        return nullptr;
    return saved;
}
