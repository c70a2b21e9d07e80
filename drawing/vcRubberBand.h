// The dotted rectangle a tool stretches from where a drag began to the cursor (select, drawing,
// zoom and node-editing tools). It is feedback on the view's overlay: drawing it a second time
// takes it away. Centred, the start is the box's centre; square, its sides are equal.
#pragma once
#include <cstdint>

#include "drawing/vcCanvas.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class vcCadView;

class vcRubberBand {
public:
    // The colours the tools give their bands.
    static constexpr uint32_t toolColour = 0x147878;      // RGB(120, 120, 20)
    static constexpr uint32_t nodeEditColour = 0x787814;  // RGB(20, 120, 120)

    vcRubberBand(bool dotted, uint32_t colour) : m_dotted(dotted), m_colour(colour) {}

    // The drag starts: the current point is unset until the first Update.
    void Begin(vcPixel pixel, const gePoint2& point);
    // With draw, the old box is taken away and the new one shown.
    void Update(vcCadView* view, vcPixel pixel, const gePoint2& point, bool centred, bool square, bool draw);
    // With draw, the box is taken away; the points stay.
    void Erase(vcCadView* view, bool draw);
    // Shows the box (again); tools call it from their paint hook after a repaint.
    void Draw(vcCadView* view) const;
    // False while either point is unset.
    bool GetBox(geBox2& box) const;
    // The drag went from right to left (crossing selection).
    bool IsCrossing() const;

    const gePoint2& GetStartPoint() const { return m_startPoint; }
    const gePoint2& GetCurrentPoint() const { return m_currentPoint; }
    vcPixel GetStartPixel() const { return m_startPixel; }
    vcPixel GetCurrentPixel() const { return m_currentPixel; }
    bool IsCentred() const { return m_centred; }
    bool IsSquare() const { return m_square; }

private:
    vcPixel m_startPixel;
    gePoint2 m_startPoint;
    vcPixel m_currentPixel;
    gePoint2 m_currentPoint;
    bool m_centred = false;
    bool m_square = false;
    bool m_dotted;
    uint32_t m_colour;
};
