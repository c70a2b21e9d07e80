// Draws a polyline point by point: straight spans, or smooth curves through the clicked points.
// A rubber segment follows the cursor from the last point with its length and direction beside
// it; a click on the start point closes the polyline, Space finishes it and starts the next, and
// Escape or the right button finish it and leave the tool.
#pragma once
#include <memory>

#include "drawing/vcCadTool.h"

class vcCadPolyline;

class vcDrawPolylineTool : public vcCadTool {
    DECLARE_DYNAMIC(vcDrawPolylineTool)
public:
    static constexpr int KindPolyline = 360;
    static constexpr uint32_t previewColour = 0x00808080;  // RGB(128, 128, 128)

    vcDrawPolylineTool(const std::wstring& name, const vcToolRoles& roles, int cursorId, int closeCursorId,
                       bool smooth);
    ~vcDrawPolylineTool() override;

    bool IsSmooth() const { return m_smooth; }
    int GetShownCursor() const override { return m_shownCursor; }
    // The polyline being drawn (still the tool's), or null between polylines.
    vcCadPolyline* GetPolyline() const { return m_polyline.get(); }
    const gePoint2& GetRubberEnd() const { return m_rubberEnd; }

    // Snaps every point the tool takes: onto the start point (close cursor) once the polyline has
    // a span, otherwise as any tool snaps, from the polyline's end.
    virtual bool SnapPoint(vcCadView* view, const gePoint2& raw, gePoint2& out, int& cursor, const gePoint2& reference);

    // Also called by the polyline form for typed points and its buttons.
    void AddPoint(vcCadView* view, const gePoint2& point);
    void FinishPolyline(vcCadView* view, bool endTool);
    void RemoveLastPoint(vcCadView* view);
    void EraseRubberLine(vcCadView* view);

    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    bool SnapToolHorizontal(vcCadView* view, const gePoint2& raw, gePoint2& out) override;
    bool SnapToolVertical(vcCadView* view, const gePoint2& raw, gePoint2& out) override;

private:
    gePoint2 SnapTaken(vcCadView* view, const gePoint2& raw);
    bool HasSpan() const;
    // The preview: the polyline drawn so far and the rubber segment, both feedback that drawing
    // again removes; the tool remembers what it showed so it takes away exactly that.
    void ShowPreview(vcCadView* view);
    void HidePreview(vcCadView* view);
    void ToggleRubber(vcCadView* view);
    void LeaveTool(bool endTool);

    int m_cursorId;
    int m_closeCursorId;
    int m_shownCursor;
    bool m_smooth;
    std::unique_ptr<vcCadPolyline> m_polyline;
    gePoint2 m_rubberEnd;
    vcPixel m_lastPixel{-1, -1};
    bool m_drawn = false;
    bool m_polylineShown = false;
    bool m_rubberShown = false;
    gePoint2 m_rubberFrom;
    gePoint2 m_rubberTo;
};
