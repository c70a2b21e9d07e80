// One contour of an envelope's artwork, sampled once into points: each keeps where it lies in the
// envelope's unit square (u, v) and where the current mapping puts it on the drawing (x, y). Floats
// keep long artwork small; every change of the envelope only maps the stored points again.
#pragma once
#include <vector>

#include "platform/CObject.h"

class vdContour;

class vcDistortedContour : public CObject {
    DECLARE_SERIAL(vcDistortedContour)
public:
    struct Point {
        float u = 0.0f;
        float v = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
    };
    static constexpr size_t storedPointSize = 16;

    vcDistortedContour() = default;
    // The points of a contour of lines already in the unit square: its start, then every span's
    // end (so a closed contour repeats its first point at the end). x and y wait for a mapping.
    explicit vcDistortedContour(const vdContour* contour);
    ~vcDistortedContour() override = default;
    vcDistortedContour(const vcDistortedContour&) = delete;
    vcDistortedContour& operator=(const vcDistortedContour&) = delete;

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<Point>& GetPoints() const { return m_points; }
    std::vector<Point>& GetPoints() { return m_points; }
    vcDistortedContour* Clone() const;

    // Version 1: the point count, then u, v, x, y of every point.
    void Serialize(CArchive& ar) override;

private:
    std::vector<Point> m_points;
};
