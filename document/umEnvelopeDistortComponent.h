// A component put under an envelope: the distorted component node and the envelope object that
// shows it. Undo takes both away; redo distorts the source component again with the same GUIDs,
// on the same layer, and gives the envelope back the shape it had when the step was recorded
// (later reshapes are steps of their own).
#pragma once
#include <memory>

#include "drawing/umUndoRedoState.h"

class cmDistortedInstanceNode;
class vcCadObject;
class vdContour;

class umEnvelopeDistortComponent : public umUndoRedoState {
    DECLARE_DYNAMIC(umEnvelopeDistortComponent)
public:
    static constexpr int32_t memorySize = 96;

    // After the distortion: the new node, its envelope object (on its layer) and the GUID of the
    // component that was distorted.
    umEnvelopeDistortComponent(int32_t kind, const cmDistortedInstanceNode* node, const vcCadObject* envelope,
                               const UUID& source);
    ~umEnvelopeDistortComponent() override;

    bool Undo(umUndoDocument* document) override;
    // Answers whether the distortion was made again.
    bool Redo(umUndoDocument* document) override;
    int32_t GetMemorySize() const override { return memorySize; }

    const UUID& GetNodeId() const { return m_node; }
    const UUID& GetEnvelopeId() const { return m_envelope; }
    const UUID& GetSourceId() const { return m_source; }
    const UUID& GetLayerId() const { return m_layer; }

private:
    UUID m_node{};
    UUID m_source{};
    UUID m_envelope{};
    UUID m_layer{};
    std::unique_ptr<vdContour> m_shape;
    int m_corners[4] = {0, 1, 2, 3};
};
