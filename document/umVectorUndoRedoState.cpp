/*
 * Carries drawing objects between the document and memory files for the states derived from it.
 * The constructors note the objects' GUIDs; SaveOut removes objects by GUID and serialises them,
 * while LoadIn reads them back and passes them to ReinsertObjects. The two mirror each other:
 * SaveOut fills the file it is given and LoadIn empties it. A file holds a version number followed
 * by one object list.
 */
#include "document/umVectorUndoRedoState.h"

#include "document/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/veEntityGroup.h"
#include "platform/CArchive.h"

IMPLEMENT_DYNAMIC(umVectorUndoRedoState, umUndoRedoState)

namespace {
constexpr int32_t memoryFileVersion = 1;
}  // namespace

umVectorUndoRedoState::umVectorUndoRedoState(int32_t kind, const vcCadObject* object) : umUndoRedoState(kind)
{
    if (object)
        m_guids.push_back(object->GetGuid());
}

umVectorUndoRedoState::umVectorUndoRedoState(int32_t kind, const vcCadObjectList* objects) : umUndoRedoState(kind)
{
    if (objects)
        for (const vcCadObject* object : *objects)
            m_guids.push_back(object->GetGuid());
}

umVectorUndoRedoState::umVectorUndoRedoState(int32_t kind, const veEntityGroup* objects) : umUndoRedoState(kind)
{
    if (objects)
        for (int i = 0; i < objects->GetCount(); ++i)
            m_guids.push_back(objects->GetGuid(i));
}

int32_t umVectorUndoRedoState::GetMemorySize() const
{
    // Each GUID counts 16 bytes: three objects and one saved file of 1000 bytes give
    // baseMemorySize + 1048.
    int64_t size = baseMemorySize + 16 * static_cast<int64_t>(m_guids.size());
    if (m_first)
        size += static_cast<int64_t>(m_first->GetLength());
    if (m_second)
        size += static_cast<int64_t>(m_second->GetLength());
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

vcCadObjectList* umVectorUndoRedoState::RemoveObjects(umUndoDocument* document) const
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    return layers ? layers->RemoveObjectsByGuids(m_guids) : nullptr;
}

bool umVectorUndoRedoState::ReinsertObjects(vcCadObjectList* list, umUndoDocument* document, bool select)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!list || !layers)
        return false;
    // The pointers are copied first, so the loop after AddObjects does not depend on what that
    // call leaves in the list.
    const std::vector<vcCadObject*> objects = list->ToVector();
    vcSelectionList* selection = document->GetSelection();
    for (vcCadObject* object : objects) {
        // Clears a selected flag the objects may have been saved with, before the selection is
        // asked to take them.
        object->SetSelected(false);
        if (select && selection)
            selection->Add(object, true, false);
    }
    if (!layers->AddObjects(list, true, true))
        return false;
    // Runs once all the objects are in the drawing, so none is told of its return before its
    // neighbours are back.
    for (vcCadObject* object : objects)
        object->OnRestored();
    return true;
}

std::unique_ptr<CMemFile> umVectorUndoRedoState::SaveObjects(const vcCadObjectList* list)
{
    // An empty list gives null just as a failed write does, so callers need to test only the
    // pointer.
    if (!list || list->IsEmpty())
        return nullptr;
    auto file = std::make_unique<CMemFile>();
    const bool written = umArchiveGuarded([&] {
        CArchive ar(file.get(), CArchive::store);
        ar << memoryFileVersion;
        ar.WriteObject(list);
        // Closed explicitly rather than by the destructor, so the last buffered bytes are written
        // before the lambda reports success.
        ar.Close();
        return true;
    });
    if (!written)
        return nullptr;
    file->Seek(0, CFile::begin);
    return file;
}

std::unique_ptr<CMemFile> umVectorUndoRedoState::SaveObject(const vcCadObject* object)
{
    vcCadObjectList list(false);
    if (object)
        list.AddTail(const_cast<vcCadObject*>(object));
    return SaveObjects(&list);
}

// Gives null when there is no file, the version differs or the read yields no new list. The file
// itself is kept, so the caller decides when to drop it; the caller also owns the returned list.
vcCadObjectList* umVectorUndoRedoState::LoadObjects(CMemFile* file)
{
    if (!file)
        return nullptr;
    file->Seek(0, CFile::begin);
    vcCadObjectList* list = nullptr;
    umArchiveGuarded([&] {
        CArchive ar(file, CArchive::load);
        int32_t version = 0;
        ar >> version;
        if (version != memoryFileVersion)
            return false;
        bool created = false;
        CObject* read = ar.ReadObject(RUNTIME_CLASS(vcCadObjectList), &created);
        if (!read || !created)
            return false;
        list = static_cast<vcCadObjectList*>(read);
        // Nobody else holds the loaded objects yet, so the list owns them and frees them if the
        // caller gives up before reinserting them.
        list->SetOwning(true);
        return true;
    });
    return list;
}

bool umVectorUndoRedoState::SaveOut(const std::vector<UUID>& guids, umUndoDocument* document,
                                    std::unique_ptr<CMemFile>& file, int requiredCount) const
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers)
        return false;
    std::unique_ptr<vcCadObjectList> list(layers->RemoveObjectsByGuids(guids));
    if (!list)
        return false;
    // A requiredCount of 0 or less accepts any number. With 3 required and 2 found, the two go
    // back and the call fails.
    if (requiredCount > 0 && list->GetCount() != requiredCount) {
        // Not what this state recorded: put them back rather than lose them.
        layers->AddObjects(list.get(), true, true);
        return false;
    }
    file = SaveObjects(list.get());
    // SaveObjects also answers null for an empty list, so finding none of the GUIDs counts as a
    // failure.
    if (!file) {
        layers->AddObjects(list.get(), true, true);
        return false;
    }
    return true;
}

bool umVectorUndoRedoState::LoadIn(std::unique_ptr<CMemFile>& file, umUndoDocument* document, int requiredCount)
{
    std::unique_ptr<vcCadObjectList> list(LoadObjects(file.get()));
    if (!list)
        return false;
    // Checked while the file still exists, so a wrong count leaves both the file and the drawing
    // as they were.
    if (requiredCount > 0 && list->GetCount() != requiredCount)
        return false;
    file.reset();
    return ReinsertObjects(list.get(), document, false);
}
