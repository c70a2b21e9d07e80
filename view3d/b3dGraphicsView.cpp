#include "view3d/b3dGraphicsView.h"

#include <cstddef>

void b3dGraphicsView::SetPenColour(uint32_t colour)
{
    if (colour == m_penColour)
        return;
    m_penColour = colour;
    ApplyPenColour(colour);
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
    std::vector<gePoint3> strip;
    strip.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        strip.emplace_back(points[i].x, points[i].y, z);
    return DrawLineStrip(strip.data(), count);
}
