// A traced boundary: the closed chain of pixel corners round one region of an indexed image, and
// whether it is the boundary of a hole. Consecutive corners are one pixel apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

struct imgBoundaryPoint {
    int32_t x = 0;  // column
    int32_t y = 0;  // row
    bool operator==(const imgBoundaryPoint&) const = default;
};

class imgBoundary {
public:
    explicit imgBoundary(bool hole = false) : m_hole(hole) {}

    bool IsHole() const { return m_hole; }
    std::vector<imgBoundaryPoint>& Points() { return m_points; }
    const std::vector<imgBoundaryPoint>& Points() const { return m_points; }
    // The points grow as a vector does: a picture of a million specks holds a million short
    // boundaries, each only as large as its points.
    void Add(int x, int y) { m_points.push_back({x, y}); }

    // The enclosed area by the trapezium sum over consecutive points; the closing step is left
    // out (a traced chain ends beside its first point). Fewer than three points: 0.
    double GetArea() const;

private:
    std::vector<imgBoundaryPoint> m_points;
    bool m_hole = false;
};

// The tracer's result; owns its boundaries.
using ImageBoundaryList = std::list<std::unique_ptr<imgBoundary>>;
