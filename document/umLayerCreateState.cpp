/*
 * Moves a layer between the drawing and a memory file. Undo writes a version number, the layer and
 * its list position, then takes the live layer out and deletes it; Redo reads the three back in
 * the same order and inserts the rebuilt layer. m_saved is filled by a successful Undo and emptied
 * by a successful Redo, so Redo fails unless an Undo came first. The layer is looked up by GUID
 * because each round trip makes a new object.
 */
#include "document/umLayerCreateState.h"

#include "document/umUndoDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "platform/CArchive.h"

IMPLEMENT_DYNAMIC(umLayerCreateState, umUndoRedoState)

namespace {
constexpr int32_t savedLayerVersion = 1;
}

umLayerCreateState::umLayerCreateState(int32_t kind, const vcCadLayer* layer) : umUndoRedoState(kind)
{
    if (layer) m_layer = layer->GetGuid();
}

int32_t umLayerCreateState::GetMemorySize() const
{
    int64_t size = baseMemorySize + (m_saved ? static_cast<int64_t>(m_saved->GetLength()) : 0);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

bool umLayerCreateState::Undo(umUndoDocument* document)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    vcCadLayer* layer = layers ? layers->FindLayerByGuid(m_layer) : nullptr;
    // Only an empty layer is saved: its objects belong to other states.
    if (!layer || layer->GetObjectCount() != 0) return false;
    // Read while the layer is still in the list; after the removal it has no index to ask for.
    const int32_t position = layers->GetLayerIndex(m_layer);
    auto file = std::make_unique<CMemFile>();
    try {
        CArchive ar(file.get(), CArchive::store);
        ar << savedLayerVersion;
        ar.WriteObject(layer);
        ar << position;
        // Closed inside the try, so a failure in writing the last buffered bytes is caught before
        // the layer is removed.
        ar.Close();
    } catch (...) {
        return false;
    }
    std::unique_ptr<vcCadLayer> removed(layers->RemoveLayer(layer));
    if (!removed) return false;
    // Kept only once the layer is out, so a failed undo leaves m_saved as it was.
    m_saved = std::move(file);
    return true;
}

bool umLayerCreateState::Redo(umUndoDocument* document)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers || !m_saved) return false;
    // The write left the file position at the end, and a failed redo may have left it anywhere.
    m_saved->Seek(0, CFile::begin);
    std::unique_ptr<vcCadLayer> layer;
    int32_t position = -1;
    try {
        CArchive ar(m_saved.get(), CArchive::load);
        int32_t version = 0;
        ar >> version;
        if (version != savedLayerVersion) return false;
        bool created = false;
        CObject* read = ar.ReadObject(RUNTIME_CLASS(vcCadLayer), &created);
        if (!read || !created) return false;
        layer.reset(static_cast<vcCadLayer*>(read));
        ar >> position;
    } catch (...) {
        return false;
    }
    // The list takes the layer over only when the insert succeeds; otherwise it is deleted here
    // and m_saved stays for another try.
    vcCadLayer* restored = layer.release();
    if (!layers->InsertLayer(restored, position)) {
        delete restored;
        return false;
    }
    m_saved.reset();
    return true;
}
