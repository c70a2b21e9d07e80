// A cubic Bezier span: control polygon start, c1, c2, end in the plane (the controls have x and y only).
// FixControlPoints keeps the tangents at the ends from vanishing unless the ends coincide.
#pragma once
#include "geometry/vdSpan.h"

class vdBezierSpan : public vdSpan {
    DECLARE_SERIAL(vdBezierSpan)
public:
    vdBezierSpan() = default;
    vdBezierSpan(const gePoint3& start, const gePoint3& end, const gePoint2& c1, const gePoint2& c2);

    void Serialize(CArchive& ar) override;
    bool FitsKind(int kind) const override { return (kind & 0xFF) == vdKindBezier; }
    vdSpan* Clone() const override;
    bool SplitAt(double t, vdSpan*& first, vdSpan*& second) const override;
    bool Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const override;
    bool Reverse() override;
    bool TransformXY(const geMatrix3& m) override;
    double GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const override;
    gePoint2 PointAt(double t, double tol = 0.0) const override;
    int GetControlPointCount() const override { return 2; }
    // Index 0: c1; any other: c2.
    gePoint2 GetControlPoint(int index) const override { return index == 0 ? m_c1 : m_c2; }
    bool SetControlPoint(int index, const gePoint2& p) override;
    bool IsBezier() const override { return true; }
    gePoint2 GetStartDirection(bool normalise) const override;
    gePoint2 GetEndDirection(bool normalise) const override;

    void FixControlPoints();
    // The control polygon start, c1, c2, end in x and y.
    void GetControlPolygon(gePoint2 ctrl[4]) const;

private:
    gePoint2 m_c1;
    gePoint2 m_c2;
};

class vdArcSpan;

// A new Bezier span (owned by the caller) equal to the arc: its point at one half meets the arc's
// middle point. Null when it cannot be made.
vdBezierSpan* vdArcToBezier(const vdArcSpan& arc);
