// The envelope of a distorted component: its contents are the component's shaded picture, while the
// component node carries the mapping and bends its heights whenever the envelope changes. While
// its nodes are dragged the envelope shows the grid of the mapping, so the user sees how the
// component will bend. The node names this object as its drawing object, and the object answers
// for its picture wherever a component's drawing object is asked about its component.
#pragma once
#include "drawing/vcComponentPreview.h"
#include "drawing/vcEnvelopeDistorter.h"

class cmDistortedInstanceNode;
class vcDistortableComponentPreview;

class vcComponentEnvelopeDistorter : public vcEnvelopeDistorter, public vcComponentPreview {
    DECLARE_SERIAL(vcComponentEnvelopeDistorter)
public:
    // Empty, as reading starts: the grid on, drawn only while visible.
    vcComponentEnvelopeDistorter();
    // The envelope of the node's own mapping around the node's picture; empty (not valid) when the
    // node has no mapping or no picture can be made.
    explicit vcComponentEnvelopeDistorter(cmDistortedInstanceNode* node);

    bool IsValid() const { return GetContents() && GetMapping(); }
    // The contents when they are a component's picture.
    vcDistortableComponentPreview* GetComponentContents() const;
    // Forgets the component, so that deleting the envelope leaves the node alone (deleting it
    // otherwise deletes the component, as deleting a preview does).
    void ReleaseComponent();

    void SetGuid(const UUID& guid) override;
    // A new GUID for the envelope and for the picture; the node is told the envelope's.
    void NewGuid() override;
    // Moves the envelope, the picture and the component's own envelope together.
    void Transform(const geMatrix3& m) override { vcEnvelopeDistorter::Transform(m); }

    // The component interface, answered by the picture (the envelope is the drawing object).
    vcCadObject* GetObject() override { return this; }
    const UUID& GetComponentId() const override;
    void ClearComponentId() override { ReleaseContentsComponent(); }
    void SetComponentId(const UUID& id) override;
    bool DuplicateComponent() override;
    cmObjectNode* GetComponentNode() const override;
    bool HasComponent() const override { return GetComponentNode() != nullptr; }
    bool RebuildImage() override;
    void DeleteImage() override;
    using vcCadObject::GetBounds;
    bool GetBounds(geBox2* box) override;
    void SetSelected(bool on) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void BeginDrag(vcCadView* view) override;
    void EndDrag(vcCadView* view) override;
    // After an undo or redo put the envelope back, the component bends to it again.
    void OnRestored() override { UpdateDistortion(); }

    // The envelope's part, then version 1.
    void Serialize(CArchive& ar) override;

private:
    // The picture takes the envelope's selected state before it is drawn.
    bool SyncPreviewSelection();
};
