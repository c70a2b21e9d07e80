// Draws an ellipse by dragging a box centred on the press point, shown as a preview of the shape
// while it grows and written into the rectangle and ellipse form; a click lets the form place its
// ellipse at the clicked point. Without that form the tool makes nothing.
#pragma once
#include "drawing/vcDrawTool.h"

class vcDrawEllipseTool : public vcDrawTool {
    DECLARE_DYNAMIC(vcDrawEllipseTool)
public:
    static constexpr int KindEllipse = 343;
    static constexpr uint32_t previewColour = 0x00147878;  // RGB(120, 120, 20)

    vcDrawEllipseTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    void Finish(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    bool AcceptsObject(vcCadObject* object) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;

protected:
    // The shape of a box (null for none), its undo kind, and what the form does with a dragged
    // box and a click.
    virtual vcCadObject* MakeShape(const geBox2& box);
    virtual int ShapeKind() const { return KindEllipse; }
    virtual void ReportBox(vcCadView* view, const geBox2& box);
    virtual void PlaceAtClick(const gePoint2& point);
    // Draws the box's shape as feedback; a second identical call removes it.
    void DrawPreview(vcCadView* view, const geBox2& box);

    geBox2 m_lastBox;
};
