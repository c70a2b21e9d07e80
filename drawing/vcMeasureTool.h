// The measure tool: the distance between two clicked points, or the geometry of a clicked span
// and its contour, told to the measure tool's monitors at every change. The measuring line, the
// span's highlight and the cross on an arc's centre are feedback over the drawing; a right-button
// release asks the monitors to end measuring.
#pragma once
#include <memory>
#include <vector>

#include "drawing/vcFeedbackOverlay.h"
#include "drawing/vcSelectTool.h"
#include "geometry/vdSpan.h"

class vcMeasureTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcMeasureTool)
public:
    enum Mode : int { modeTwoPoints = 0, modeSpan = 1, modeCrossSection = 2 };
    enum State : int { stateWaiting = 0, stateFirstPlaced = 1, statePickingSpans = 2 };
    enum MeasureCursor : int { cursorDefault = 306, cursorNode = 313, cursorSelected = 314, cursorFree = 347,
                               cursorSnap = 348 };
    static constexpr uint32_t lineColour = 0x00C8C800;       // RGB(0, 200, 200)
    static constexpr uint32_t highlightColour = 0x000000C8;  // RGB(200, 0, 0)
    // The arc centre's cross is drawn only at client pixels from 0 to this on both axes.
    static constexpr int crossLimit = 3999;

    // The picked span's contour.
    struct ContourInfo {
        bool valid = false;
        bool open = false;
        double area = 0.0;
        double length = 0.0;
        int spanCount = 0;
    };

    vcMeasureTool(const std::wstring& name, const vcToolRoles& roles);
    ~vcMeasureTool() override;

    // 0 two points, 1 spans, 2 cross section; other values change nothing.
    void SetMode(int mode, vcCadView* view);
    int GetMode() const { return m_mode; }
    int GetState() const { return m_state; }
    const gePoint2& GetFirstPoint() const { return m_first; }
    const gePoint2& GetSecondPoint() const { return m_second; }
    const gePoint2& GetCursorPoint() const { return m_cursorPoint; }
    // The picked span in drawing coordinates, or null.
    const vdSpan* GetPickedSpan() const { return m_span.get(); }
    const ContourInfo& GetContourInfo() const { return m_info; }
    // Set when the picked span is an arc.
    const gePoint2& GetArcCentre() const { return m_arcCentre; }
    // The picked arc's radius; 0 without one.
    double GetArcRadius() const;
    bool IsDrawn() const { return m_drawn; }
    bool IsSnapping() const { return m_snapping; }

    // The point snapped by the snap manager, else the nearest node of an object within the pick
    // distance; false when nothing snaps.
    bool SnapMeasurePoint(vcCadView* view, const gePoint2& point, gePoint2& snapped);

    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void Draw(vcCadView* view, bool before) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    void OnLButtonDblClk(vcCadView*, unsigned, vcPixel, gePoint2) override {}
    void SetHandleCursor(vcCadView* view, int kind) override;

private:
    // The feedback of the state: the line, or the highlight and the cross.
    std::vector<vcOverlayItem> BuildFeedback(vcCadView* view) const;
    void ShowFeedback(vcCadView* view);
    void EraseFeedback();
    void DropSpan();
    void PickSpan(vcCadView* view, const gePoint2& point);
    void Reset();
    // The snapped or raw point, with the cursor that tells which.
    gePoint2 MeasurePoint(vcCadView* view, const gePoint2& point);

    gePoint2 m_first;
    gePoint2 m_second;
    gePoint2 m_cursorPoint;
    std::unique_ptr<vdSpan> m_span;
    ContourInfo m_info;
    gePoint2 m_arcCentre;
    bool m_drawn = false;
    int m_state = stateWaiting;
    int m_mode = modeTwoPoints;
    bool m_snapping = true;
    // The overlay items shown, in the view they were shown in.
    vcCadView* m_feedbackView = nullptr;
    std::vector<unsigned> m_feedbackIds;
};
