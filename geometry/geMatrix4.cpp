/*
 * Builds, multiplies, applies, inverts and archives 4 by 4 transforms for column vectors. Raw
 * arrays in either storage order are brought by Fill to one row-by-row layout, so the other
 * functions need not know where the values came from. Translation sits in the fourth column.
 */
#include "geometry/geMatrix4.h"

#include "geometry/geGaussJordan.h"
#include "geometry/geDoubleBlock.h"
#include "platform/CArchive.h"

namespace {
// A template so that float and double arrays share one loop. The entry at row 0, column 3, the x
// translation, comes from index 12 in column-major input and from index 3 otherwise.
template <typename T>
void Fill(gePoint4 (&rows)[4], const T* values, bool columnMajor)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = static_cast<double>(columnMajor ? values[j * 4 + i] : values[i * 4 + j]);
}
}  // namespace

geMatrix4::geMatrix4(const float values[16], bool columnMajor) { Fill(m_rows, values, columnMajor); }

geMatrix4::geMatrix4(const double values[16], bool columnMajor) { Fill(m_rows, values, columnMajor); }

// The product applies b first and then this matrix. It is gathered in a separate r because each
// entry needs unmodified rows and columns of both operands.
geMatrix4 geMatrix4::operator*(const geMatrix4& b) const
{
    geMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m_rows[i][k] * b[k][j];
            r[i][j] = s;
        }
    return r;
}

geMatrix4 geMatrix4::GetTransposed() const
{
    geMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m_rows[j][i];
    return r;
}

geMatrix4 geMatrix4::Identity() { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; }

geMatrix4 geMatrix4::Translation(const gePoint3& t)
{
    return {{1, 0, 0, t.x}, {0, 1, 0, t.y}, {0, 0, 1, t.z}, {0, 0, 0, 1}};
}

geMatrix4 geMatrix4::Scaling(const gePoint3& s)
{
    return {{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}};
}

gePoint4 geMatrix4::Transform(const gePoint4& v) const
{
    gePoint4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = m_rows[i].x * v.x + m_rows[i].y * v.y + m_rows[i].z * v.z + m_rows[i].w * v.w;
    return r;
}

gePoint3 geMatrix4::TransformPoint(const gePoint3& p, bool divide) const
{
    const gePoint4 r = Transform(gePoint4(p));
    // Without the division the caller gets the raw x, y and z, and w is dropped.
    if (!divide)
        return {r.x, r.y, r.z};
    // A projective last row makes w vary from point to point; dividing by it brings the result
    // back to ordinary coordinates.
    return gePoint3(r.x, r.y, r.z) / r.w;
}

bool geMatrix4::Inverse(geMatrix4& result, std::wstring* error) const
{
    // A working copy, since the elimination reduces its input while building the inverse.
    double a[4][4], inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = m_rows[i][j];
    if (!geGaussJordanInverse(a, inv)) {
        if (error)
            *error = geGeometryErrorText;
        return false;
    }
    // Reached only with a finite inverse, so a failure leaves result as it was, even when it is
    // this matrix.
    for (int i = 0; i < 4; ++i)
        result[i] = {inv[i][0], inv[i][1], inv[i][2], inv[i][3]};
    return true;
}

void geMatrix4::Serialize(CArchive& ar)
{
    double v[16];
    if (ar.IsStoring()) {
        // Row by row whatever order the constructor was given: i = 7 is row 1, column 3. The block
        // is 128 bytes.
        for (int i = 0; i < 16; ++i)
            v[i] = m_rows[i / 4][i % 4];
        geWriteDoubles(ar, v, 16);
        return;
    }
    // The rows are overwritten only after all sixteen values have been read.
    geReadDoubles(ar, v, 16);
    for (int i = 0; i < 16; ++i)
        m_rows[i / 4][i % 4] = v[i];
}
