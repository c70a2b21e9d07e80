// What a component envelope holds: the shaded picture of a distorted component. The component node
// itself carries the mapping, so a new envelope is handed to the node, which bends its heights
// again, and the picture is rendered anew. To the component tree the owning envelope is the
// component's drawing object.
#pragma once
#include <memory>

#include "drawing/vcComponentPreview.h"
#include "drawing/vcDistortableObject.h"

class cmDistortedInstanceNode;
class vcCadModelPreview;
class vcComponentEnvelopeDistorter;

class vcDistortableComponentPreview : public vcDistortableObject, public vcComponentPreview {
    DECLARE_SERIAL(vcDistortableComponentPreview)
public:
    vcDistortableComponentPreview();
    // Takes the preview when it shows a distorted component with a mapping (box, when given, gets
    // the extents of the component's envelope); otherwise the preview is deleted and this stays
    // empty.
    vcDistortableComponentPreview(vcCadModelPreview* preview, geBox2* box);
    ~vcDistortableComponentPreview() override;

    vcCadModelPreview* GetPreview() const { return m_preview.get(); }
    vcComponentEnvelopeDistorter* GetEnvelope() const { return m_envelope; }
    void SetEnvelope(vcComponentEnvelopeDistorter* envelope) { m_envelope = envelope; }
    // The distorted component the preview shows, when it has a mapping.
    cmDistortedInstanceNode* GetDistortedNode() const;

    bool IsEmpty() const override { return !m_preview; }
    vcDistortableObject* Clone() const override;
    bool GetBounds(geBox2& box) override;
    void TransformXY(const geMatrix3& m) override;
    bool ApplyMapping(vdMapper* mapper) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObject* owner, bool keepPen) override;
    // A component gives no contours.
    bool AppendContours(vdContourGroup& /*group*/, double /*tolerance*/) override { return false; }
    bool HitTest(vCursorHitQuery& query, vcCadObject* owner) override;
    bool IsInBox(const geBox2& box, bool any, vcCadView* view) override;
    bool GetSourceBounds(geBox2& box) override;

    // The component interface: the owning envelope is the component's drawing object; everything
    // else is the preview's.
    vcCadObject* GetObject() override;
    const UUID& GetComponentId() const override;
    void ClearComponentId() override;
    void SetComponentId(const UUID& id) override;
    void NewGuid() override;
    bool DuplicateComponent() override;
    cmObjectNode* GetComponentNode() const override;
    bool HasComponent() const override;
    bool RebuildImage() override;
    void DeleteImage() override;
    void Transform(const geMatrix3& m) override;
    bool GetBounds(geBox2* box) override;

    // The base's part, version 1, the preview, then the owning envelope, which on reading must be
    // a reference back to the envelope being read (the envelope checks that it is itself).
    void Serialize(CArchive& ar) override;

private:
    // The node's preview-object id becomes the owning envelope's GUID.
    void LinkNodeToEnvelope();

    std::unique_ptr<vcCadModelPreview> m_preview;
    vcComponentEnvelopeDistorter* m_envelope = nullptr;
};
