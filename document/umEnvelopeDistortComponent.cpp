/*
 * Records a distortion by GUIDs rather than pointers, so the step can find its node and envelope
 * again after undo has deleted them and redo has rebuilt them. The constructor also clones the
 * envelope's shape. Undo removes and deletes the node and its envelope object, then refreshes the
 * model; Redo has the model manager distort the source under the stored GUIDs and lays the cloned
 * shape over the result.
 */
#include "document/umEnvelopeDistortComponent.h"

#include <algorithm>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "geometry/vdContour.h"

IMPLEMENT_DYNAMIC(umEnvelopeDistortComponent, umUndoRedoState)

umEnvelopeDistortComponent::umEnvelopeDistortComponent(int32_t kind, const cmDistortedInstanceNode* node,
                                                       const vcCadObject* envelope, const UUID& source)
    : umUndoRedoState(kind), m_source(source)
{
    if (node)
        m_node = node->GetGuid();
    if (envelope) {
        m_envelope = envelope->GetGuid();
        m_layer = envelope->GetLayerId();
    }
    // m_shape stays null when the envelope is no distorter or has no shape; Redo then leaves the
    // new envelope as the distortion made it.
    if (auto* distorter = dynamic_cast<const vcEnvelopeDistorter*>(envelope))
        if (const vdContour* shape = distorter->GetEnvelope(m_corners))
            m_shape.reset(shape->Clone());
}

// Defined here because the header only forward-declares vdContour, and unique_ptr needs the
// complete type to delete it.
umEnvelopeDistortComponent::~umEnvelopeDistortComponent() = default;

bool umEnvelopeDistortComponent::Undo(umUndoDocument* document)
{
    auto* doc = dynamic_cast<BramlexCadDoc*>(document);
    BramlexModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    auto* node = manager ? dynamic_cast<cmDistortedInstanceNode*>(manager->FindNode(m_node)) : nullptr;
    // Tested before anything changes, so a missing document, manager or node fails with the
    // drawing untouched.
    if (!node)
        return false;
    manager->RemoveNode(m_node);
    manager->ReleaseMasterUse(node->GetMasterId(), false);
    node->SetParent(nullptr);
    // The node is still needed after RemoveNode for its master id and parent; from here this
    // pointer owns it and deletes it on return.
    std::unique_ptr<cmDistortedInstanceNode> gone(node);

    vcCadObject* object = doc->GetLayers().FindObjectByGuid(m_envelope);
    if (IsComponentObject(object)) {
        // The selection must let go of the object before it is deleted below, or it would keep a
        // dangling pointer.
        if (object->IsSelected())
            doc->GetSelectionList().Remove(object, false);
        doc->GetLayers().RemoveObject(object);
        if (vcComponentPreview* preview = GetComponentPreview(object)) {
            preview->DeleteImage();
            // The node is gone already: the object must not look for it again.
            preview->ClearComponentId();
        }
        delete object;
    }
    doc->ActivateSelectTool(false, false);
    doc->RedrawView();
    manager->UpdateCompositeModel(true, true);
    return true;
}

bool umEnvelopeDistortComponent::Redo(umUndoDocument* document)
{
    auto* doc = dynamic_cast<BramlexCadDoc*>(document);
    BramlexModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    if (!manager)
        return false;
    // The source's deletion, when there was one, is a step of its own that follows this one.
    if (!manager->DistortComponent(m_source, m_layer, m_node, m_envelope, false, true, nullptr, nullptr, false))
        return false;
    auto* envelope = dynamic_cast<vcComponentEnvelopeDistorter*>(doc->GetLayers().FindObjectByGuid(m_envelope));
    if (m_shape && envelope)
        envelope->InitialiseEnvelope(m_shape.get(), m_corners);
    doc->ActivateHandleEditTool();
    return true;
}
