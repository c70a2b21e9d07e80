/*
 * Changes the objects in place through a matrix, so no copies are serialised. The inverse is
 * worked out once at construction; undo applies it and redo applies the original matrix. Both look
 * the objects up by UUID each time.
 */
#include "drawing/umVectorTransformState.h"

#include <memory>

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"

IMPLEMENT_DYNAMIC(umVectorTransformState, umVectorUndoRedoState)

umVectorTransformState::umVectorTransformState(int32_t kind, const vcCadObject* object, const geMatrix3& transform)
    : umVectorUndoRedoState(kind, object), m_transform(transform)
{
    Invert();
}

umVectorTransformState::umVectorTransformState(int32_t kind, const vcCadObjectList* objects,
                                               const geMatrix3& transform)
    : umVectorUndoRedoState(kind, objects), m_transform(transform)
{
    Invert();
}

void umVectorTransformState::Invert()
{
    // The result is remembered because m_inverse is only fit for use when the inversion succeeded.
    m_invertible = m_transform.Inverse(m_inverse);
}

int32_t umVectorTransformState::GetMemorySize() const
{
    // Three objects count as 32 + 16 * 3 + 144 = 224 bytes; the memory files are left out because
    // this state never fills them.
    return baseMemorySize + 16 * static_cast<int32_t>(m_guids.size()) + matrixBytes;
}

bool umVectorTransformState::Apply(umUndoDocument* document, const geMatrix3& m) const
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers)
        return false;
    std::unique_ptr<vcCadObjectList> objects(layers->FindObjectsByGuids(m_guids));
    if (!objects)
        return false;
    for (vcCadObject* object : *objects)
        object->Transform(m);
    return true;
}

bool umVectorTransformState::Undo(umUndoDocument* document)
{
    // A singular transform (a scale by 0) cannot be taken back.
    return m_invertible && Apply(document, m_inverse);
}

bool umVectorTransformState::Redo(umUndoDocument* document)
{
    // Needs no inverse, so it does not depend on m_invertible.
    return Apply(document, m_transform);
}
