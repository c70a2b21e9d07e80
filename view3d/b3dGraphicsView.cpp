/*
 * Builds the view's compound drawing from one primitive, DrawLineStrip, and filters state changes
 * that would alter nothing. Polylines, cross markers and box edges are broken into strips, and a
 * failing strip makes the whole call answer false. Input with nothing to draw counts as success.
 */
#include "view3d/b3dGraphicsView.h"

#include <cstddef>

void b3dGraphicsView::SetPenColour(uint32_t colour)
{
    if (colour == m_penColour)
        return;
    // The remembered value must match what was last applied, or the test above would skip a change
    // that is needed.
    m_penColour = colour;
    ApplyPenColour(colour);
}

void b3dGraphicsView::SetDepthTest(bool on)
{
    if (on == m_depthTest)
        return;
    m_depthTest = on;
    ApplyDepthTest(on);
}

bool b3dGraphicsView::DrawPolyline(const gePoint3* points, int count)
{
    if (!points || count < 2)
        return true;
    return DrawLineStrip(points, count);
}

bool b3dGraphicsView::DrawPolylineAtHeight(const gePoint2* points, double z, int count)
{
    if (!points || count < 2)
        return true;
    // The flat points are copied into 3D ones at the same z, as DrawLineStrip takes only 3D
    // points.
    std::vector<gePoint3> strip;
    strip.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        strip.emplace_back(points[i].x, points[i].y, z);
    return DrawLineStrip(strip.data(), count);
}

bool b3dGraphicsView::DrawCrossMarkers(const gePoint3* points, double halfSize, int count)
{
    if (!points)
        return true;
    for (int i = 0; i < count; ++i) {
        const gePoint3& p = points[i];
        const gePoint3 alongX[2] = {{p.x - halfSize, p.y, p.z}, {p.x + halfSize, p.y, p.z}};
        const gePoint3 alongY[2] = {{p.x, p.y - halfSize, p.z}, {p.x, p.y + halfSize, p.z}};
        if (!DrawLineStrip(alongX, 2) || !DrawLineStrip(alongY, 2))
            return false;
    }
    return true;
}

bool b3dGraphicsView::DrawBoxEdges(const geBox3& box)
{
    if (box.IsEmpty())
        return true;
    gePoint3 c[8];
    box.GetCorners(c);
    // The first corner is repeated to close the loop. Two loops of 4 edges and the 4 sides below,
    // joining corner i to i + 4, make the 12 edges.
    const gePoint3 bottom[5] = {c[0], c[1], c[2], c[3], c[0]};
    const gePoint3 top[5] = {c[4], c[5], c[6], c[7], c[4]};
    if (!DrawLineStrip(bottom, 5) || !DrawLineStrip(top, 5))
        return false;
    for (int i = 0; i < 4; ++i) {
        const gePoint3 side[2] = {c[i], c[i + 4]};
        if (!DrawLineStrip(side, 2))
            return false;
    }
    return true;
}

void b3dGraphicsView::SetRotaryDisplayMode(int mode)
{
    // Setting the same mode again costs no repaint.
    if (mode == m_rotaryDisplayMode)
        return;
    m_rotaryDisplayMode = mode;
    Redraw(true);
}
