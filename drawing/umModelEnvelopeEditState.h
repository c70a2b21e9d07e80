// One edit of an envelope's shape: the envelope contour and its four corners as they were before
// the edit, swapped with the current ones on undo and again on redo. The envelope lays its
// contents out again after each swap; the object itself stays in place.
#pragma once
#include <memory>

#include "drawing/umUndoRedoState.h"

class vcEnvelopeDistorter;
class vdContour;

class umModelEnvelopeEditState : public umUndoRedoState {
    DECLARE_DYNAMIC(umModelEnvelopeEditState)
public:
    // Made before the edit: keeps the distorter's GUID, a copy of its envelope and its corners.
    umModelEnvelopeEditState(int32_t kind, const vcEnvelopeDistorter* distorter);
    ~umModelEnvelopeEditState() override;

    // Both the same swap; false for a missing distorter or envelope, or one the distorter refuses.
    bool Undo(umUndoDocument* document) override { return Swap(document); }
    bool Redo(umUndoDocument* document) override { return Swap(document); }

    const vdContour* GetKeptEnvelope() const { return m_envelope.get(); }
    const int* GetKeptCorners() const { return m_corners; }

private:
    bool Swap(umUndoDocument* document);

    UUID m_distorter{};
    std::unique_ptr<vdContour> m_envelope;
    int m_corners[4] = {0, 1, 2, 3};
};
