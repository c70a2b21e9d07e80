// The select tool's part that drags guide lines: a new guide out of a ruler, an existing guide to a
// new place, or, with Ctrl held when the move begins, a copy of it. The drag line and the value
// label beside the cursor are feedback on the view's overlay. A guide being moved is out of the
// document's list for the drag but kept here, so a cancelled move puts it back where it was.
#pragma once
#include <memory>

#include "drawing/vcCadView.h"
#include "drawing/vcGuideLine.h"
#include "geometry/gePoint2.h"
#include "util/utUuid.h"



class vcGuideDragger {
public:
    static constexpr uint32_t dragLineColour = 0xDCDCDC;  // RGB(220, 220, 220)

    vcGuideDragger() = default;
    ~vcGuideDragger();
    vcGuideDragger(const vcGuideDragger&) = delete;
    vcGuideDragger& operator=(const vcGuideDragger&) = delete;

    bool IsBusy() const { return m_busy; }
    bool IsCopy() const { return m_copy; }
    bool IsVertical() const { return m_type == 1; }
    const gePoint2& GetCurrentPosition() const { return m_current; }
    bool IsValueLabelShown() const { return m_label.id != 0; }
    // The text of the value label last shown.
    const std::wstring& GetValueText() const { return m_valueText; }
    bool showValue = true;

    // A new guide out of a ruler: vertical from the left one, horizontal from the top one. Hidden
    // guides are switched on.
    void BeginNew(const gePoint2& point, vcPixel pixel, vcCadView* view, bool vertical);
    // A press on an unlocked guide: a move, or a copy when Ctrl is held.
    void BeginMove(vcGuideLine* guide, const gePoint2& point, vcPixel pixel, vcCadView* view);
    void Move(const gePoint2& point, vcPixel pixel, vcCadView* view);
    // At least 2 pixels from the press across the guide.
    bool HasMoved(vcPixel pixel) const;
    // Places the guide: not moved, it stays where it was; dropped outside the view across the
    // guide, a moved guide is deleted and a copy not made; else the guide goes to the current
    // position (a moved guide keeps its UUID).
    void End(const gePoint2& point, vcPixel pixel, vcCadView* view);
    // Ends the drag without placing anything; a moved guide goes back where it was.
    void Cancel(vcCadView* view);

private:
    void DrawDragLine(vcCadView* view);
    void RemoveFeedback(vcCadView* view);
    void RestoreMovedGuide(vcCadView* view);

    bool m_busy = false;
    bool m_copy = false;
    bool m_drawn = false;
    gePoint2 m_start;
    double m_angle = 0.0;
    int m_type = 2;
    vcPixel m_pressPixel;
    UUID m_movedId{};
    gePoint2 m_current;
    vcSavedBackground m_label;
    std::wstring m_valueText;
    // The drag line on the overlay while drawn (the same pixels take it away again).
    vcPixel m_lineEnds[2];
    // The guide being moved, out of the list meanwhile, and where it was in it.
    std::unique_ptr<vcGuideLine> m_moved;
    int m_movedIndex = -1;
};
