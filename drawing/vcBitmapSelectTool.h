// The select tool while a bitmap is worked on: one object at a time, by clicking, without a box
// and without transform handles. It keeps the selection to a single bitmap, which shows its
// selected look.
#pragma once
#include "drawing/vcSelectTool.h"

class vcBitmapSelectTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcBitmapSelectTool)
public:
    vcBitmapSelectTool(const std::wstring& name, const vcToolRoles& roles);

    // A single selected bitmap takes its selected look; a selection of any other size is cleared.
    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
};
