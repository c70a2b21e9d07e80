/*
 * Takes layers out of the drawing and puts them back by way of a memory file, and repeats or
 * reverses moves in the layer list. TakeOut and PutBack do the work for both creation and
 * deletion, which call them in opposite order. A file is held just while the layer is out, except
 * that a delete state already saves it when constructed. Layers are found by GUID, so a restored
 * layer must come back with the GUID it had.
 */
#include "drawing/umLayerUndoRedoState.h"

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_DYNAMIC(umLayerUndoRedoState, umUndoRedoState)
IMPLEMENT_DYNAMIC(umLayerCreateState, umLayerUndoRedoState)
IMPLEMENT_DYNAMIC(umLayerDeleteState, umLayerUndoRedoState)
IMPLEMENT_DYNAMIC(umLayerOrderChange, umUndoRedoState)

namespace {
constexpr int32_t savedLayerVersion = 1;

vcCadLayerManager* Layers(umUndoDocument* document)
{
    return document ? document->GetLayerManager() : nullptr;
}
}  // namespace

umLayerUndoRedoState::umLayerUndoRedoState(int32_t kind, const vcCadLayer* layer) : umUndoRedoState(kind)
{
    if (layer)
        m_layer = layer->GetGuid();
}

int32_t umLayerUndoRedoState::GetMemorySize() const
{
    int64_t size = baseMemorySize;
    // A creation uses only the second file and a deletion only the first, so an empty one is
    // passed over.
    for (const auto* file : {m_first.get(), m_second.get()})
        if (file)
            size += static_cast<int64_t>(file->GetLength());
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

std::unique_ptr<CMemFile> umLayerUndoRedoState::SaveLayer(const vcCadLayerManager& layers, const vcCadLayer& layer)
{
    // Only an empty layer is saved: its objects belong to other states.
    if (layer.GetObjectCount() != 0)
        return nullptr;
    const int32_t position = layers.GetLayerIndex(layer.GetGuid());
    auto file = std::make_unique<CMemFile>();
    try {
        CArchive ar(file.get(), CArchive::store);
        ar << savedLayerVersion;
        ar.WriteObject(&layer);
        ar << position;
        // Closed inside the try, because the last buffered bytes are written here and that can
        // fail too.
        ar.Close();
    } catch (const CArchiveException&) {
        return nullptr;
    } catch (const CFileException&) {
        return nullptr;
    } catch (const PersistError&) {
        return nullptr;
    }
    return file;
}

bool umLayerUndoRedoState::TakeOut(umUndoDocument* document, std::unique_ptr<CMemFile>& file) const
{
    vcCadLayerManager* layers = Layers(document);
    vcCadLayer* layer = layers ? layers->FindLayerByGuid(m_layer) : nullptr;
    if (!layer)
        return false;
    // Saved before the removal, since the position can be read only while the layer is in the
    // list. If saving fails, the layer stays in the drawing.
    std::unique_ptr<CMemFile> saved = SaveLayer(*layers, *layer);
    if (!saved)
        return false;
    std::unique_ptr<vcCadLayer> removed(layers->RemoveLayer(layer));
    if (!removed)
        return false;
    file = std::move(saved);
    return true;
}

bool umLayerUndoRedoState::PutBack(umUndoDocument* document, std::unique_ptr<CMemFile>& file)
{
    vcCadLayerManager* layers = Layers(document);
    if (!layers || !file)
        return false;
    // Writing left the file position at the end, and so does an earlier read that got through the
    // file.
    file->Seek(0, CFile::begin);
    std::unique_ptr<vcCadLayer> layer;
    int32_t position = -1;
    try {
        CArchive ar(file.get(), CArchive::load);
        int32_t version = 0;
        ar >> version;
        if (version != savedLayerVersion)
            return false;
        bool created = false;
        // Only an object that this read created may go into the unique_ptr, which would otherwise
        // delete one that belongs elsewhere.
        CObject* read = ar.ReadObject(RUNTIME_CLASS(vcCadLayer), &created);
        if (!read || !created)
            return false;
        layer.reset(static_cast<vcCadLayer*>(read));
        ar >> position;
    } catch (const CArchiveException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    } catch (const PersistError&) {
        return false;
    }
    // Until the insert succeeds the unique_ptr owns the layer. A refusal destroys this copy but
    // keeps the file, and release comes after success so that the layer is not deleted twice.
    if (!layers->InsertLayer(layer.get(), position))
        return false;
    layer.release();
    file.reset();
    return true;
}

umLayerCreateState::umLayerCreateState(int32_t kind, const vcCadLayer* layer) : umLayerUndoRedoState(kind, layer) {}

bool umLayerCreateState::Undo(umUndoDocument* document)
{
    return TakeOut(document, m_second);
}

bool umLayerCreateState::Redo(umUndoDocument* document)
{
    return PutBack(document, m_second);
}

umLayerDeleteState::umLayerDeleteState(int32_t kind, const vcCadLayer* layer, const vcCadLayerManager* layers)
    : umLayerUndoRedoState(kind, layer)
{
    // For a layer that still holds objects this stays null, and Undo then returns false.
    if (layer && layers)
        m_first = SaveLayer(*layers, *layer);
}

bool umLayerDeleteState::Undo(umUndoDocument* document)
{
    return PutBack(document, m_first);
}

bool umLayerDeleteState::Redo(umUndoDocument* document)
{
    return TakeOut(document, m_first);
}

umLayerOrderChange::umLayerOrderChange(int32_t kind, const UUID& layer, bool movedUp)
    : umUndoRedoState(kind), m_layer(layer), m_movedUp(movedUp)
{
}

bool umLayerOrderChange::Move(umUndoDocument* document, bool up) const
{
    vcCadLayerManager* layers = Layers(document);
    // Looked up on each move, because undoing a deletion puts a newly read object in the old
    // layer's place.
    vcCadLayer* layer = layers ? layers->FindLayerByGuid(m_layer) : nullptr;
    if (!layer)
        return false;
    return up ? layers->MoveLayerUp(layer) : layers->MoveLayerDown(layer);
}

bool umLayerOrderChange::Undo(umUndoDocument* document)
{
    return Move(document, !m_movedUp);
}

bool umLayerOrderChange::Redo(umUndoDocument* document)
{
    return Move(document, m_movedUp);
}
