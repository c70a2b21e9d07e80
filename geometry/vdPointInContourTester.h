// A contour flattened once into a polygon, for many point-in-contour questions (crossing-number rule
// after a bounding-box rejection). A long polygon (the merged offset around a whole drawing, asked
// about every contour inside it) keeps its edges in bands across y as well: a question walks only
// the edges of its point's band, those a horizontal ray through the point can cross, so the answer
// is the one a walk of every edge gives.
#pragma once
#include <cstdint>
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
    void BuildBands();
    size_t BandOf(double y) const;

    double m_tolerance = 0.0;
    std::vector<gePoint2> m_points;
    geBox2 m_bounds;
    // Band b holds the edges (index of their second point) m_bandEdges[m_bandStart[b]] up to
    // m_bandStart[b + 1]; none for a short polygon.
    std::vector<uint32_t> m_bandStart;
    std::vector<uint32_t> m_bandEdges;
    double m_bandScale = 0.0;
};
