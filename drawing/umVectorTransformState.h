// Objects moved, rotated or scaled: the state keeps the transform and its inverse, and applies
// one or the other to the objects where they are.
#pragma once
#include "drawing/umVectorUndoRedoState.h"
#include "geometry/geMatrix3.h"

class umVectorTransformState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorTransformState)
public:
    // The two matrices of 72 bytes each.
    static constexpr int32_t matrixBytes = 144;

    umVectorTransformState(int32_t kind, const vcCadObject* object, const geMatrix3& transform);
    umVectorTransformState(int32_t kind, const vcCadObjectList* objects, const geMatrix3& transform);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    int32_t GetMemorySize() const override;

    const geMatrix3& GetTransform() const { return m_transform; }
    const geMatrix3& GetInverse() const { return m_inverse; }

private:
    void Invert();
    bool Apply(umUndoDocument* document, const geMatrix3& m) const;

    geMatrix3 m_transform;
    geMatrix3 m_inverse;
    bool m_invertible = false;
};
