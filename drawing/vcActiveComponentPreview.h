// The marker on the drawing of the component being edited: it draws the model manager's picture
// of the active component and has no geometry of its own, so it refuses every operation. The
// class counts its live objects so the model manager searches the layers only when there are any.
#pragma once
#include "drawing/vcCadObject.h"

class vcActiveComponentPreview : public vcCadObject {
    DECLARE_SERIAL(vcActiveComponentPreview)
public:
    vcActiveComponentPreview();
    ~vcActiveComponentPreview() override;
    static int GetLiveCount();

    // Version 1 after the object's part.
    void Serialize(CArchive& ar) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool SupportsOperation(uint32_t /*mask*/) const override { return false; }
};
