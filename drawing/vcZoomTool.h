// The zoom tool: a dragged box fills the view (with a margin of a twentieth); a click, or a box
// no larger than the pick distance, zooms in by 2.5 about the clicked point (Shift: out, to 0.4).
// Clicks never select. The right button and Escape leave it like every drawing tool.
#pragma once
#include "drawing/vcDrawTool.h"

class vcZoomTool : public vcDrawTool {
    DECLARE_DYNAMIC(vcZoomTool)
public:
    static constexpr int zoomDirection = 2;
    static constexpr double boxMargin = 0.05;

    vcZoomTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    void Finish(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
};
