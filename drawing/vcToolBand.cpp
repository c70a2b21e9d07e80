/*
 * Tracks a drag from a start point and draws its box in XOR, where a second identical draw erases
 * the first. Begin comes first, Update follows each move and Erase ends the drag. Erasing works
 * only while the stored points and flags still match what was last drawn.
 */
#include "drawing/vcToolBand.h"

#include <algorithm>
#include <cmath>

void vcToolBand::Begin(const vcPixel& pixel, const gePoint2& point)
{
    m_startPixel = pixel;
    m_start = point;
    m_currentPixel = pixel;
    // Left unset so that the first Update has no old box to erase.
    m_current = gePoint2();
}

void vcToolBand::Update(vcCadView* view, const vcPixel& pixel, const gePoint2& point, bool centred, bool square,
                        bool draw)
{
    // Must run before the members change, because Draw computes the old box from them.
    if (draw && !m_current.IsUnset())
        Draw(view);
    m_currentPixel = pixel;
    m_current = point;
    m_centred = centred;
    m_square = square;
    if (draw)
        Draw(view);
}

void vcToolBand::Erase(vcCadView* view, bool draw)
{
    if (draw && !m_current.IsUnset())
        Draw(view);
}

void vcToolBand::Draw(vcCadView* view)
{
    geBox2 box;
    if (!view || m_current.IsUnset() || !GetBox(box))
        return;
    view->DrawXorRectangle(view->WorldToClient(box.Min()), view->WorldToClient(box.Max()), m_dotted, m_colour);
}

bool vcToolBand::GetBox(geBox2& box) const
{
    if (m_start.IsUnset() || m_current.IsUnset())
        return false;
    const gePoint2 d = m_current - m_start;
    box.Reset();
    if (!m_centred && !m_square) {
        box = geBox2(m_start, m_current);
    } else if (m_centred && !m_square) {
        box = geBox2(m_start - d, m_current);
    } else {
        // The longer side wins: a drag of (3, -8) gives m = 8 and the opposite corner at start +
        // (8, -8).
        const double m = std::max(std::fabs(d.x), std::fabs(d.y));
        if (m_centred)
            box = geBox2(m_start - gePoint2(m, m), m_start + gePoint2(m, m));
        else
            box = geBox2(m_start, m_start + gePoint2(d.x < 0 ? -m : m, d.y < 0 ? -m : m));
    }
    return true;
}
