/*
 * Builds, combines, applies, inverts and archives 3 by 3 transforms of plane points. The factories
 * put the translation in the third column, which the product and both transform functions depend
 * on. Inversion is handed to geGaussJordanInverse, and archiving to the double block functions.
 */
#include "geometry/geMatrix3.h"

#include <cmath>
#include <numbers>

#include "geometry/geGaussJordan.h"
#include "geometry/geDoubleBlock.h"
#include "platform/CArchive.h"

geMatrix3 geMatrix3::operator*(const geMatrix3& b) const
{
    geMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m_rows[i][0] * b[0][j] + m_rows[i][1] * b[1][j] + m_rows[i][2] * b[2][j];
    return r;
}

geMatrix3 geMatrix3::Identity() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

geMatrix3 geMatrix3::Translation(const gePoint2& t) { return {{1, 0, t.x}, {0, 1, t.y}, {0, 0, 1}}; }

geMatrix3 geMatrix3::Rotation(const gePoint2& c, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    // The third column is the centre minus its rotated image, which keeps the centre fixed. For
    // centre (1, 0) and 90 degrees it is (1, -1), and (1, 0) maps back to (1, 0).
    return {{cs, -sn, c.x * (1.0 - cs) + sn * c.y}, {sn, cs, c.y * (1.0 - cs) - sn * c.x}, {0, 0, 1}};
}

geMatrix3 geMatrix3::Scaling(const gePoint2& s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, 1}}; }

geMatrix3 geMatrix3::ScalingAbout(const gePoint2& c, const gePoint2& s)
{
    // Read from the right: move the centre to the origin, scale, move back. With centre x 2 and
    // factor 3, x = 3 becomes 1, then 3, then 5.
    return Translation(c) * Scaling(s) * Translation(-c);
}

bool geMatrix3::IsIdentity(double tol) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m_rows[i][j] - (i == j ? 1.0 : 0.0)) > tol)
                return false;
    return true;
}

gePoint3 geMatrix3::Transform(const gePoint2& p) const
{
    const gePoint3* m = m_rows;
    return {m[0].x * p.x + m[0].y * p.y + m[0].z, m[1].x * p.x + m[1].y * p.y + m[1].z,
            m[2].x * p.x + m[2].y * p.y + m[2].z};
}

// Leaves out the third row and does not divide by it, so the result is right for matrices whose
// last row is (0, 0, 1).
gePoint2 geMatrix3::TransformXY(const gePoint2& p) const
{
    const gePoint3* m = m_rows;
    return {m[0].x * p.x + m[0].y * p.y + m[0].z, m[1].x * p.x + m[1].y * p.y + m[1].z};
}

bool geMatrix3::Inverse(geMatrix3& result, std::wstring* error) const
{
    // The elimination destroys its input, so it runs on a copy and this matrix stays intact.
    double a[3][3], inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = m_rows[i][j];
    if (!geGaussJordanInverse(a, inv)) {
        if (error)
            *error = geGeometryErrorText;
        return false;
    }
    // Written only after success, so result may be this same matrix.
    for (int i = 0; i < 3; ++i)
        result[i] = {inv[i][0], inv[i][1], inv[i][2]};
    return true;
}

void geMatrix3::Serialize(CArchive& ar)
{
    double v[9];
    if (ar.IsStoring()) {
        for (int i = 0; i < 9; ++i)
            v[i] = m_rows[i / 3][i % 3];
        geWriteDoubles(ar, v, 9);
        return;
    }
    // Reading into v first keeps the old matrix if the stream is short.
    geReadDoubles(ar, v, 9);
    for (int i = 0; i < 9; ++i)
        m_rows[i / 3][i % 3] = v[i];
}
