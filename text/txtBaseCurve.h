// The curve a text block's lines run along: the contour as drawn, and the same contour flattened
// into points with the length of every segment, so walking along it needs no curve maths.
#pragma once
#include <memory>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "platform/CObject.h"

class geMatrix3;

class txtBaseCurve : public CObject {
    DECLARE_SERIAL(txtBaseCurve)
public:
    // A segment shorter than this counts as shortSegmentLength long, so no step divides by zero.
    static constexpr double shortSegment = 1e-16;
    static constexpr double shortSegmentLength = 1e-10;

    txtBaseCurve();
    // A straight curve from a to b.
    txtBaseCurve(const gePoint2& a, const gePoint2& b);
    // A copy of the contour; an empty contour (or null) leaves the curve without contour.
    explicit txtBaseCurve(const vdContour* contour);
    ~txtBaseCurve() override;
    txtBaseCurve(const txtBaseCurve&) = delete;
    txtBaseCurve& operator=(const txtBaseCurve&) = delete;

    txtBaseCurve* Clone() const;
    // Version 1: the contour as an object (or null); the curve is flattened again after reading.
    void Serialize(CArchive& ar) override;

    // Flattens the contour at ten times its tolerance; false with fewer than two points.
    bool Flatten();
    // Maps the contour and the points; the lengths are measured again, the contour not flattened.
    void Transform(const geMatrix3& m);

    const vdContour* GetContour() const { return m_contour.get(); }
    bool HasContour() const { return m_contour != nullptr; }
    // Usable for layout: at least two points.
    bool IsUsable() const { return m_points.size() >= 2; }
    const std::vector<gePoint2>& GetPoints() const { return m_points; }
    const std::vector<double>& GetLengths() const { return m_lengths; }
    double GetTotalLength() const { return m_total; }
    gePoint2 GetStartPoint() const { return m_points.empty() ? gePoint2() : m_points.front(); }
    gePoint2 GetEndPoint() const { return m_points.empty() ? gePoint2() : m_points.back(); }
    gePoint2 GetMidPoint() const;

private:
    void ComputeLengths();

    std::unique_ptr<vdContour> m_contour;
    std::vector<gePoint2> m_points;
    std::vector<double> m_lengths;
    double m_total = 0.0;
};
