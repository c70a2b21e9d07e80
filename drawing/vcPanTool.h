// The pan tool: the point grabbed with the left button stays under the cursor while it moves.
// The right button and Escape leave it for the select tool.
#pragma once
#include "drawing/vcCadTool.h"

class vcPanTool : public vcCadTool {
    DECLARE_DYNAMIC(vcPanTool)
public:
    // cursorId 0: the plain arrow.
    vcPanTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    bool Activate(vcCadView* view) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    int GetShownCursor() const override { return m_cursorId; }

    bool IsPanning() const { return m_panning; }
    const gePoint2& GetAnchor() const { return m_anchor; }

private:
    void StopPanning() { m_panning = false; m_anchor = gePoint2(); }
    void LeaveTool();

    int m_cursorId;
    bool m_panning = false;
    gePoint2 m_anchor;
};
