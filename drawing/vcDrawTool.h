// The base of the tools that draw a shape by dragging a box (rectangle, ellipse, circle, arc, zoom
// box): the press starts a box at the snapped point, moves stretch it (Shift centres it on the
// press point, Ctrl makes it square), and the release hands a box larger than the pick distance
// to Finish; a plain click selects an object the tool's form can edit, or clears the selection.
// The right button and Escape leave the tool for the select tool, closing the drawing form.
#pragma once
#include "drawing/vcCadTool.h"
#include "drawing/vcRubberBand.h"
#include "geometry/geBox2.h"

class vcCadObject;

class vcDrawTool : public vcCadTool {
    DECLARE_DYNAMIC(vcDrawTool)
public:
    static constexpr uint32_t bandColour = 0x00147878;  // RGB(120, 120, 20)

    vcDrawTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    int GetCursorId() const { return m_cursorId; }
    // The cursor shown now: the tool's own or a snap's.
    int GetShownCursor() const override { return m_shownCursor; }
    const gePoint2& GetCurrentPoint() const { return m_current; }

    // The box (or, for the zoom tool, the click) is complete.
    virtual void Finish(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    // Whether a click on the object selects it for editing by the tool's form.
    virtual bool AcceptsObject(vcCadObject* object);
    // Closes the drawing form and makes the select tool current.
    void EndTool();

    void Draw(vcCadView* view, bool before) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;

protected:
    // The point snapped without a reference; the cursor becomes the snap's or the tool's.
    gePoint2 SnapToolPoint(vcCadView* view, const gePoint2& raw);
    bool GetBandBox(geBox2& box) const { return m_band.GetBox(box); }
    // Puts a new shape on the active layer (shown first when hidden), records it under the undo
    // kind and makes it the only selected object.
    void AddShape(vcCadObject* shape, int undoKind);

    bool m_bandDrawn = true;
    gePoint2 m_current;
    vcRubberBand m_band{true, bandColour};
    bool m_alwaysCentred = false;
    bool m_alwaysSquare = false;
    bool m_clickFinishes = false;

private:
    int m_cursorId;
    int m_shownCursor;
};
