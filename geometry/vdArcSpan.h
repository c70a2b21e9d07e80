// A circular arc of at most a half circle, given by its ends and its bulge b = tan(theta/4): b > 0 runs
// counter-clockwise, b < 0 clockwise, b = 0 is a straight piece. The constructors clamp b to [-1, 1];
// the stored form is read as it stands. The arc lies in the plane z = start z.
#pragma once
#include "geometry/vdSpan.h"

class vdArcSpan : public vdSpan {
    DECLARE_SERIAL(vdArcSpan)
public:
    vdArcSpan() = default;
    vdArcSpan(const gePoint3& start, const gePoint3& end, double bulge, int kind = vdKindArc);
    // The arc from start to end through a point.
    vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& through, int kind = vdKindArc);
    // The shorter arc about a centre; the flag decides only a half circle.
    vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& centre, bool counterClockwise);

    void Serialize(CArchive& ar) override;
    bool FitsKind(int kind) const override { return IsArcKind(kind); }
    vdSpan* Clone() const override;
    bool SplitAt(double t, vdSpan*& first, vdSpan*& second) const override;
    bool Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const override;
    bool Reverse() override;
    double GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const override;
    // The rational quadratic parametrisation: equal steps of t are not equal steps of angle.
    gePoint2 PointAt(double t, double tol = 0.0) const override;
    int GetControlPointCount() const override { return 1; }
    // Index 0: the middle point.
    gePoint2 GetControlPoint(int index) const override;
    // Index 0: the bulge that takes the arc through the point.
    bool SetControlPoint(int index, const gePoint2& p) override;
    gePoint2 GetStartDirection(bool normalise) const override;
    gePoint2 GetEndDirection(bool normalise) const override;
    int GetSnapPointCount() const override { return 2; }
    void GetSnapPoint(int index, double tol, vdSnapPoint& snap) const override;

    double GetBulge() const { return m_bulge; }
    void SetBulge(double bulge) { m_bulge = bulge; }
    bool IsCounterClockwise() const { return m_bulge > 0.0; }
    gePoint2 GetMidArcPoint() const;
    // Writes the centre (start's z) and answers |R|; the chord's midpoint and 0 for b = 0.
    double GetCentre(gePoint3& centre) const;
    double GetSignedRadius() const;
    double GetSagittaSquared() const;
    // The included angle; pi when the radius is 0. Radius and centre are written when asked.
    double GetSweepAngle(double* radius = nullptr, gePoint2* centre = nullptr) const;
    // Whether a point seen from the centre lies within the arc's sweep.
    bool IsOnSweep(const gePoint2& p, const gePoint2& centre) const;
    void SetBulgeFromCentre(const gePoint2& centre, bool counterClockwise);
    // Whether this arc turns the same way about the same circle as arc (a piece cut from it).
    bool LiesOnCircleOf(const vdArcSpan& arc) const;
    // The bulge through a point, clamped to [-1, 1].
    static double BulgeThroughPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p);
    // The parameter in [a, c] of a point on the arc, by bisection on the distance.
    double FindParameter(const gePoint2& q, double a, double c, double tol, int depth = 0) const;

private:
    double m_bulge = 0.0;
};

// The arc against the circle (c, r): the arc's centre is written to arcCentre; the meeting points on the
// arc's sweep fill out1 and then out2, at the arc centre's z. Answers their number.
int geIntersectArcCircle(const vdArcSpan& arc, const gePoint2& c, double r, gePoint3& out1, gePoint3& out2,
                         gePoint3& arcCentre);
