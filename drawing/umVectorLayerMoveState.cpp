/*
 * Moves live objects between two layers and serialises nothing, so both memory files stay empty.
 * Undo and redo run the same move with the two layer UUIDs exchanged.
 */
#include "drawing/umVectorLayerMoveState.h"

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"

IMPLEMENT_DYNAMIC(umVectorLayerMoveState, umVectorUndoRedoState)

umVectorLayerMoveState::umVectorLayerMoveState(int32_t kind, const vcCadObjectList* objects, const vcCadLayer* source,
                                               const vcCadLayer* destination)
    : umVectorUndoRedoState(kind, objects)
{
    // A null layer leaves its UUID nil instead of uninitialised.
    utCreateNilUuid(m_source);
    utCreateNilUuid(m_destination);
    if (source)
        m_source = source->GetGuid();
    if (destination)
        m_destination = destination->GetGuid();
}

bool umVectorLayerMoveState::Move(umUndoDocument* document, const UUID& from, const UUID& to) const
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers)
        return false;
    // Looking the layers up on every call means the state keeps no pointer to a layer that may
    // since have been destroyed. Both must be found before the first object moves.
    vcCadLayer* source = layers->FindLayerByGuid(from);
    vcCadLayer* destination = layers->FindLayerByGuid(to);
    if (!source || !destination)
        return false;
    for (const UUID& guid : m_guids)
        if (!source->MoveObjectTo(guid, destination))
            return false;
    return true;
}

bool umVectorLayerMoveState::Undo(umUndoDocument* document)
{
    return Move(document, m_destination, m_source);
}

bool umVectorLayerMoveState::Redo(umUndoDocument* document)
{
    return Move(document, m_source, m_destination);
}
