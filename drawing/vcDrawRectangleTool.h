// Draws a rectangle by dragging its box; the corner radius comes from the rectangle form when the
// drawing toolbox shows it, and the dragged box is written back into the form.
#pragma once
#include "drawing/vcDrawTool.h"

class vcDrawRectangleTool : public vcDrawTool {
    DECLARE_DYNAMIC(vcDrawRectangleTool)
public:
    static constexpr int KindRectangle = 329;

    vcDrawRectangleTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    void Finish(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    bool AcceptsObject(vcCadObject* object) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;

private:
    geBox2 m_lastBox;
};
