// The snap points of one contour, built on the first query after a change: the centroid, the start of
// every span with the span's own snap points, and the end of an open contour.
#pragma once
#include <vector>

#include "geometry/vdSnapPoint.h"

class vdContour;

class vdSnapPointCache {
public:
    explicit vdSnapPointCache(const vdContour* owner) : m_owner(owner) {}

    bool Build();
    // The nearest entry strictly within distance of p, skipping the types whose switch is off; with
    // centroidFirst the centroid is answered at once when it is near enough. Null when none.
    const vdSnapPoint* FindNearest(const gePoint2& p, double distance, bool withStarts, bool withMiddles,
                                   bool withCentres, bool centroidFirst);

    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    const std::vector<vdSnapPoint>& GetPoints() const { return m_points; }

private:
    friend class vdContour;
    const vdContour* m_owner;
    bool m_valid = false;
    std::vector<vdSnapPoint> m_points;
};
