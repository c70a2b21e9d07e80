// A 2D affine transform in homogeneous form, applied to column vectors (x, y, 1): the translation sits
// in the third column, and A * B applies B first. The default matrix has unset rows.
#pragma once
#include <string>

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

class CArchive;

class geMatrix3 {
public:
    geMatrix3() = default;
    geMatrix3(const gePoint3& r0, const gePoint3& r1, const gePoint3& r2) : m_rows{r0, r1, r2} {}

    gePoint3& operator[](int row) { return m_rows[row]; }
    const gePoint3& operator[](int row) const { return m_rows[row]; }
    bool operator==(const geMatrix3&) const = default;
    geMatrix3 operator*(const geMatrix3& b) const;

    static geMatrix3 Identity();
    static geMatrix3 Translation(const gePoint2& t);
    // Counter-clockwise about centre, angle in degrees.
    static geMatrix3 Rotation(const gePoint2& centre, double degrees);
    // A negative factor mirrors.
    static geMatrix3 Scaling(const gePoint2& s);
    static geMatrix3 ScalingAbout(const gePoint2& centre, const gePoint2& s);

    // Every entry within tol of the identity's (an entry exactly tol away still passes).
    bool IsIdentity(double tol) const;
    // The full product with (x, y, 1); the point's own z is not used.
    gePoint3 Transform(const gePoint2& p) const;
    gePoint3 Transform(const gePoint3& p) const { return Transform(p.XY()); }
    // The affine part: how spans, contours and drawing objects move their points.
    gePoint2 TransformXY(const gePoint2& p) const;

    // The inverse into result. A singular matrix answers false, leaves result alone and, when asked,
    // puts geGeometryErrorText into *error for the caller to report.
    bool Inverse(geMatrix3& result, std::wstring* error = nullptr) const;

    // Nine doubles row by row, 72 bytes.
    void Serialize(CArchive& ar);

private:
    gePoint3 m_rows[3];
};
