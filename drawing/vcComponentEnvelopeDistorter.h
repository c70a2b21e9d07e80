// The envelope of a distorted component: its contents are the component's shaded picture, while the
// component node carries the mapping and bends its heights whenever the envelope changes. While
// its nodes are dragged the envelope shows the grid of the mapping, so the user sees how the
// component will bend. The node names this object as its drawing object.
#pragma once
#include "drawing/vcEnvelopeDistorter.h"

class cmDistortedInstanceNode;
class vcDistortableComponentPreview;

class vcComponentEnvelopeDistorter : public vcEnvelopeDistorter {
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
    void NewGuid() override;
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
