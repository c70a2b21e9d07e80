// The base of the tools that draw a shape by dragging (rectangle, ellipse, circle, arc, zoom box):
// the tool's cursor and snapping switched on. Least form: the shapes come with the drawing tools.
#pragma once
#include "drawing/vcCadTool.h"

class vcDrawTool : public vcCadTool {
    DECLARE_DYNAMIC(vcDrawTool)
public:
    vcDrawTool(const std::wstring& name, BramlexCadDoc* document, int cursorId);

    int GetCursorId() const { return m_cursorId; }
    // Escape gives way to the select tool.
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;

private:
    int m_cursorId;
};
