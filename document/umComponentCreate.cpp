/*
 * Undoes and redoes the creation of a component by moving it between the document and a memory
 * file. Undo takes the node, its picture and, when no other component uses it, its master out of
 * the document, writes them to m_file and deletes them; Redo reads them back and releases m_file.
 * A filled m_file therefore means undone and an empty one means done, and both methods refuse to
 * run in the wrong state. The ids of the node, its master and its preceding sibling are kept
 * outside the file, to find the objects and the place again.
 */
#include "document/umComponentCreate.h"

#include "components/BramlexModelManager.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "document/umComponentObjects.h"
#include "drawing/umUndoDocument.h"
#include "drawing/umVectorUndoRedoState.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcComponentPreview.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_DYNAMIC(umComponentCreate, umUndoRedoState)

umComponentCreate::umComponentCreate(int32_t kind, const cmObjectNode* instance, bool refill)
    : umUndoRedoState(kind), m_refill(refill)
{
    if (!instance)
        return;
    m_node = instance->GetGuid();
    if (auto* linked = dynamic_cast<const cmInstanceNode*>(instance))
        m_master = linked->GetMasterId();
}

umComponentCreate::~umComponentCreate() = default;

int32_t umComponentCreate::GetMemorySize() const
{
    // Added up in 64 bits and cut off at INT32_MAX, so a file of 3,000,000,000 bytes reports
    // 2,147,483,647 instead of a negative number.
    const int64_t size = 72 + (m_file ? static_cast<int64_t>(m_file->GetLength()) : 0);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

bool umComponentCreate::Undo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    auto* node = manager ? dynamic_cast<cmInstanceNode*>(manager->FindNode(m_node)) : nullptr;
    if (!node || m_file)
        return false;
    if (m_refill) {
        node->SetWorkingRenderMark(true);
        manager->RebuildCompositeModel();
        manager->RenderCompositeModel();
        node->SetWorkingRenderMark(false);
    }
    cmObjectNode* parent = node->GetParent();
    // Stays nil when the node is the first child or has no group above it; otherwise the loop
    // leaves the id of the child just before it. With children A, B, C, undoing C stores B.
    utCreateNilUuid(m_preceding);
    if (cmGroupNode* group = parent ? parent->AsGroup() : nullptr)
        for (const cmObjectNode* child : group->GetChildren()) {
            if (child == node)
                break;
            m_preceding = child->GetGuid();
        }
    vcCadObject* preview = node->HasPreviewObject() ? umFindComponentObject(document, node->GetPreviewObjectId())
                                                    : nullptr;
    manager->RemoveNode(m_node);
    // The node's own use is given up first, so the count read below covers other components only.
    node->ReleaseMasterUse(manager);
    node->SetParent(nullptr);
    // A master another component still uses stays in the tree.
    const bmmObjectNode* entry = manager->FindMasterEntry(m_master);
    cmObjectNode* master = entry && entry->m_useCount <= 0 ? manager->RemoveMaster(m_master) : nullptr;
    if (preview)
        umTakeComponentObjectOff(document, preview);

    auto file = std::make_unique<CMemFile>();
    const bool saved = umArchiveGuarded([&] {
        CArchive ar(file.get(), CArchive::store);
        // Redo must read in this same order. A null master or picture is written as null and comes
        // back as null.
        ar << fileVersion << static_cast<const CObject*>(master) << static_cast<const CObject*>(node)
           << static_cast<const CObject*>(preview);
        ar.Close();
        return true;
    });
    if (!saved) {
        // Everything goes back as it was.
        if (master)
            manager->AddMasterModel(master);
        node->AddMasterUse(manager);
        manager->InsertNodeAfter(node, m_preceding);
        if (preview) {
            vcCadObjectList list(false);
            list.AddTail(preview);
            umVectorUndoRedoState::ReinsertObjects(&list, document, false);
            dynamic_cast<vcComponentPreview*>(preview)->RebuildImage();
        }
        return false;
    }
    file->Seek(0, CFile::begin);
    m_file = std::move(file);
    // By now the file holds what Redo needs, so the originals can be deleted.
    umDestroyComponentObject(preview);
    delete node;
    delete master;
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return true;
}

bool umComponentCreate::Redo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager || !m_file)
        return false;
    std::unique_ptr<cmObjectNode> master, node;
    std::unique_ptr<vcCadObject> preview;
    m_file->Seek(0, CFile::begin);
    const bool loaded = umArchiveGuarded([&] {
        CArchive ar(m_file.get(), CArchive::load);
        int32_t version = 0;
        ar >> version;
        if (version != fileVersion)
            return false;
        master.reset(static_cast<cmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(cmModelNode))));
        node.reset(static_cast<cmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(cmInstanceNode))));
        preview.reset(static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        return true;
    });
    auto* instance = dynamic_cast<cmInstanceNode*>(node.get());
    // A null master means Undo left it in the tree for another component, so it must still be
    // found there.
    const bool masterKnown = master || manager->FindMasterEntry(m_master);
    if (!loaded || !instance || !masterKnown || (preview && !dynamic_cast<vcComponentPreview*>(preview.get()))) {
        if (auto* shown = dynamic_cast<vcComponentPreview*>(preview.get()))
            shown->ClearComponentId();
        return false;
    }
    m_file.reset();
    if (master && !manager->AddMasterModel(master.get()))
        return false;
    master.release();
    instance->AddMasterUse(manager);
    // A false result counts as failure only if the node did not get into the tree.
    if (!manager->InsertNodeAfter(instance, m_preceding) && manager->FindNode(m_node) != instance) {
        instance->ReleaseMasterUse(manager);
        return false;
    }
    // The node is in the tree now, so the smart pointer must let go of it or it would delete it on
    // return.
    node.release();
    instance->UpdateBounds();
    manager->UpdateBounds();
    if (preview) {
        vcCadObjectList list(false);
        vcCadObject* shown = preview.release();
        list.AddTail(shown);
        umVectorUndoRedoState::ReinsertObjects(&list, document, false);
        dynamic_cast<vcComponentPreview*>(shown)->RebuildImage();
    }
    if (m_refill)
        manager->RebuildCompositeModel();
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return true;
}
