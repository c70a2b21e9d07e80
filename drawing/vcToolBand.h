// The dotted box a tool stretches from the press point to the cursor, drawn through the view's
// feedback overlay so that drawing it again removes it. The select and drawing tools keep one
// each. (Stands for the view's rubber band until that lands; the two have one interface.)
#pragma once
#include <cstdint>

#include "drawing/vcCadView.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class vcToolBand {
public:
    vcToolBand(bool dotted, uint32_t colour) : m_dotted(dotted), m_colour(colour) {}

    void Begin(const vcPixel& pixel, const gePoint2& point);
    void Update(vcCadView* view, const vcPixel& pixel, const gePoint2& point, bool centred, bool square, bool draw);
    void Erase(vcCadView* view, bool draw);
    void Draw(vcCadView* view);
    // False while either point is unset.
    bool GetBox(geBox2& box) const;
    // Dragged from right to left.
    bool IsCrossing() const { return !m_current.IsUnset() && m_current.x < m_start.x; }
    bool HasCurrent() const { return !m_current.IsUnset(); }
    const gePoint2& GetStartPoint() const { return m_start; }

private:
    vcPixel m_startPixel;
    gePoint2 m_start;
    vcPixel m_currentPixel;
    gePoint2 m_current;
    bool m_centred = false;
    bool m_square = false;
    bool m_dotted;
    uint32_t m_colour;
};
