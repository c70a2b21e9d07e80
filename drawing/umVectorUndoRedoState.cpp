#include "drawing/umVectorUndoRedoState.h"

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/veEntityGroup.h"
#include "platform/CArchive.h"
#include "platform/CArchiveTableSize.h"
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

IMPLEMENT_DYNAMIC(umVectorUndoRedoState, umUndoRedoState)

namespace {
constexpr int32_t memoryFileVersion = 1;

// The memory file of a large step (the undo of an import of hundreds of thousands of objects) is
// tens of megabytes. Grown by doubling while it is written, it would be copied at every step and
// every fresh page of it faulted in: most of the step's time. So a list of many objects is written
// into room made for it at once, and the buffer of the last large file read back (a redo, an undo
// that brings objects back) is kept for the next large file written, its pages already backed.
constexpr size_t kManyObjects = 1024;
constexpr size_t kLargeFile = size_t(4) << 20;
// A file read back larger than this gives its memory back to the system.
constexpr size_t kSpareBound = size_t(256) << 20;

std::vector<uint8_t>& Spare()
{
    static std::vector<uint8_t> spare;
    return spare;
}

// Keeps the bytes of a file read back as room for the next large file. Its pages stay backed:
// pages given back lazily (MADV_FREE) cost more to take again than fresh ones.
void KeepSpare(std::vector<uint8_t> bytes)
{
    if (bytes.capacity() < kLargeFile || bytes.capacity() > kSpareBound || bytes.capacity() <= Spare().capacity())
        return;
    bytes.clear();
    Spare() = std::move(bytes);
}

// What writing the list is expected to take, from a few of its objects: the bytes from each
// written on its own (with its class names, so rather more than in the list), the archive's
// table entries from them written together (their classes entered once); 0 for a short list.
struct Expected {
    size_t bytes = 0;
    size_t entries = 0;
};

Expected EstimateSize(const vcCadObjectList& list)
{
    const size_t count = static_cast<size_t>(list.GetCount());
    if (count < kManyObjects)
        return {};
    constexpr size_t kSamples = 8;
    const size_t every = count / kSamples;
    size_t at = 0, bytes = 0;
    std::vector<const vcCadObject*> samples;
    for (const vcCadObject* object : list) {
        if (at++ % every != 0)
            continue;
        CMemFile scratch;
        const bool written = umArchiveGuarded([&] {
            CArchive ar(&scratch, CArchive::store);
            ar.WriteObject(object);
            ar.Close();
            return true;
        });
        if (!written)
            return {};
        bytes += static_cast<size_t>(scratch.GetLength());
        samples.push_back(object);
        if (samples.size() == kSamples)
            break;
    }
    if (samples.empty())
        return {};
    CMemFile scratch;
    const bool written = umArchiveGuarded([&] {
        {
            CArchive ar(&scratch, CArchive::store);
            for (const vcCadObject* object : samples)
                ar.WriteObject(object);
            ar.Close();
        }
        return true;
    });
    const size_t entries = written ? CArchiveLastTableEntries() : 0;
    return {bytes / samples.size() * count / 4 * 5 + 4096, entries * count / samples.size() / 10 * 11 + 64};
}

// An empty buffer with room for about `bytes`: the spare one when it is large enough.
std::vector<uint8_t> Room(size_t bytes)
{
    std::vector<uint8_t> room;
    if (bytes == 0)
        return room;
    if (bytes >= kLargeFile && Spare().capacity() >= bytes) {
        room.swap(Spare());
        room.clear();
        return room;
    }
    const size_t memory = PhysicalMemoryBytes();
    if (memory > 0 && bytes > memory / 4)
        return room;  // an estimate that large is left to growth
    try {
        room.reserve(bytes);
        AdviseHugePages(room.data(), room.capacity());
    } catch (const std::bad_alloc&) {
        room = {};
    }
    return room;
}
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
    const std::vector<vcCadObject*> objects = list->ToVector();
    vcSelectionList* selection = document->GetSelection();
    for (vcCadObject* object : objects) {
        object->SetSelected(false);
        if (select && selection)
            selection->Add(object, true, false);
    }
    if (!layers->AddObjects(list, true, true))
        return false;
    for (vcCadObject* object : objects)
        object->OnRestored();
    return true;
}

std::unique_ptr<CMemFile> umVectorUndoRedoState::SaveObjects(const vcCadObjectList* list)
{
    if (!list || list->IsEmpty())
        return nullptr;
    const Expected expected = EstimateSize(*list);
    auto file = std::make_unique<CMemFile>(Room(expected.bytes));
    const bool written = umArchiveGuarded([&] {
        CArchive ar(file.get(), CArchive::store);
        ar << memoryFileVersion;
        CArchiveExpectEntries(expected.entries);
        ar.WriteObject(list);
        ar.Close();
        return true;
    });
    CArchiveExpectEntries(0);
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
    if (requiredCount > 0 && list->GetCount() != requiredCount) {
        // Not what this state recorded: put them back rather than lose them.
        layers->AddObjects(list.get(), true, true);
        return false;
    }
    file = SaveObjects(list.get());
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
    if (requiredCount > 0 && list->GetCount() != requiredCount)
        return false;
    KeepSpare(file->Detach());
    file.reset();
    return ReinsertObjects(list.get(), document, false);
}
