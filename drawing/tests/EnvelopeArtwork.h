// The artwork the envelope tests bend (a frame, a diagonal and a zigzag filling the box (0, 0) to
// (10, 2)) and what they read of an envelope: its corners, its contents and how far it moved the
// artwork.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "drawing/vcCadContour.h"
#include "drawing/vcDistortableContours.h"
#include "drawing/vcEnvelopeDistorter.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"

namespace envelope_artwork {

inline vdContour* Polyline(const std::vector<gePoint2>& points, bool close = false)
{
    auto* c = new vdContour(0.001);
    for (size_t i = 1; i < points.size(); ++i)
        c->AddLine(points[i - 1], points[i]);
    if (close)
        c->LineTo(points.front());
    return c;
}

struct Artwork {
    Artwork()
    {
        objects.emplace_back(new vcCadContour(Polyline({{0, 0}, {10, 0}, {10, 2}, {0, 2}}, true)));
        objects.emplace_back(new vcCadContour(Polyline({{1, 0.5}, {9, 1.5}})));
        objects.emplace_back(new vcCadContour(Polyline({{2, 1}, {3, 1.8}, {4, 0.2}, {5, 1.8}})));
    }
    std::vector<vcCadObject*> List() const
    {
        std::vector<vcCadObject*> out;
        for (const auto& o : objects)
            out.push_back(o.get());
        return out;
    }
    std::vector<std::unique_ptr<vcCadObject>> objects;
};

inline std::vector<int> Corners(const vcEnvelopeDistorter& e)
{
    return {e.GetCorners(), e.GetCorners() + 4};
}

inline const vcDistortableContours* Contents(const vcEnvelopeDistorter& e)
{
    return dynamic_cast<const vcDistortableContours*>(e.GetContents());
}

// The largest distance of a distorted point from where the box mapping of its (u, v) puts it.
inline double LargestMove(const vcEnvelopeDistorter& e, const geBox2& box)
{
    double largest = 0.0;
    const vcDistortableContours* contents = Contents(e);
    for (int i = 0; i < contents->GetContourCount(); ++i)
        for (const auto& p : contents->GetContour(i)->GetPoints()) {
            const gePoint2 source(box.minX + p.u * box.GetWidth(), box.minY + p.v * box.GetHeight());
            largest = std::max(largest, (gePoint2(p.x, p.y) - source).Length());
        }
    return largest;
}

}  // namespace envelope_artwork
