// A contour flattened once into a polygon, for many point-in-contour questions (crossing-number rule
// after a bounding-box rejection).
#pragma once
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class vdContour;

class vdPointInContourTester {
public:
    // tol <= 0 means the contour's own; without a contour the tester stays empty.
    void Build(const vdContour* contour, double tol);
    // Strictly inside the bounds and inside by parity; false for an empty tester or an unset point.
    bool Contains(const gePoint2& p) const;
    void Clear();
    bool IsEmpty() const { return m_points.empty(); }
    double GetTolerance() const { return m_tolerance; }
    const std::vector<gePoint2>& GetPoints() const { return m_points; }

private:
    double m_tolerance = 0.0;
    std::vector<gePoint2> m_points;
    geBox2 m_bounds;
};
