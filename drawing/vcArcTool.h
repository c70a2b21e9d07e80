// Draws an arc with three clicks through the arc form: the start point, the end point and a point
// that sets the bulge. The form holds the arc and draws its preview; without the arc form in the
// drawing toolbox the tool does nothing.
#pragma once
#include "drawing/vcDrawTool.h"

class vcArcTool : public vcDrawTool {
    DECLARE_DYNAMIC(vcArcTool)
public:
    vcArcTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    int GetStep() const { return m_step; }
    // Back to the start point (the arc form calls it).
    void ResetStep() { m_step = 0; }

    void Draw(vcCadView* view, bool before) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;

private:
    int m_step = 0;
};
