/*
 * Keeps the two ends of a drag and shows the box they span by XOR drawing, so the same Draw both
 * shows and removes it. That works only while the points and flags are unchanged between the two
 * calls, which is why Update draws the old box before storing the new values.
 */
#include "drawing/vcRubberBand.h"

#include <algorithm>
#include <cmath>

#include "drawing/vcCadView.h"

void vcRubberBand::Begin(vcPixel pixel, const gePoint2& point)
{
    m_startPixel = pixel;
    m_startPoint = point;
    m_currentPixel = pixel;
    m_currentPoint = gePoint2();
}

void vcRubberBand::Update(vcCadView* view, vcPixel pixel, const gePoint2& point, bool centred, bool square,
                          bool draw)
{
    if (draw && !m_currentPoint.IsUnset())
        Draw(view);
    m_currentPixel = pixel;
    m_currentPoint = point;
    m_centred = centred;
    m_square = square;
    if (draw)
        Draw(view);
}

void vcRubberBand::Erase(vcCadView* view, bool draw)
{
    // The current point stays set, so a second Erase with draw would show the box again.
    if (draw && !m_currentPoint.IsUnset())
        Draw(view);
}

void vcRubberBand::Draw(vcCadView* view) const
{
    geBox2 box;
    if (!view || m_currentPoint.IsUnset() || !GetBox(box))
        return;
    view->DrawXorRectangle(view->WorldToClient(box.Min()), view->WorldToClient(box.Max()), m_dotted, m_colour);
}

bool vcRubberBand::GetBox(geBox2& box) const
{
    if (m_startPoint.IsUnset() || m_currentPoint.IsUnset())
        return false;
    const gePoint2 d = m_currentPoint - m_startPoint;
    // From (0, 0) to (3, -5) the longer side is 5: square gives a box to (5, -5), centred and
    // square one from (-5, -5) to (5, 5).
    const double m = std::max(std::abs(d.x), std::abs(d.y));
    if (m_centred && m_square)
        box = geBox2(m_startPoint - gePoint2(m, m), m_startPoint + gePoint2(m, m));
    else if (m_centred)
        box = geBox2(m_startPoint - d, m_currentPoint);
    else if (m_square)
        box = geBox2(m_startPoint, m_startPoint + gePoint2(d.x < 0.0 ? -m : m, d.y < 0.0 ? -m : m));
    else
        box = geBox2(m_startPoint, m_currentPoint);
    return true;
}

bool vcRubberBand::IsCrossing() const
{
    return !m_currentPoint.IsUnset() && !m_startPoint.IsUnset() && m_currentPoint.x < m_startPoint.x;
}
