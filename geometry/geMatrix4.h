// A 3D transform applied to column vectors (x, y, z, w): translation in the fourth column, A * B
// applies B first. The default matrix has unset rows.
#pragma once
#include <string>

#include "geometry/gePoint3.h"
#include "geometry/gePoint4.h"

class CArchive;

class geMatrix4 {
public:
    geMatrix4() = default;
    geMatrix4(const gePoint4& r0, const gePoint4& r1, const gePoint4& r2, const gePoint4& r3)
        : m_rows{r0, r1, r2, r3} {}
    // Sixteen values row by row, or column by column (the 3D library's order) with columnMajor.
    geMatrix4(const float values[16], bool columnMajor = false);
    geMatrix4(const double values[16], bool columnMajor = false);

    gePoint4& operator[](int row) { return m_rows[row]; }
    const gePoint4& operator[](int row) const { return m_rows[row]; }
    bool operator==(const geMatrix4&) const = default;
    geMatrix4 operator*(const geMatrix4& b) const;
    geMatrix4 GetTransposed() const;

    static geMatrix4 Identity();
    static geMatrix4 Translation(const gePoint3& t);
    static geMatrix4 Scaling(const gePoint3& s);

    gePoint4 Transform(const gePoint4& v) const;
    // The first three components of M * (p, 1), divided by the fourth; without divide they come as
    // they are (the span transform works on the affine part).
    gePoint3 TransformPoint(const gePoint3& p, bool divide = true) const;

    // As geMatrix3::Inverse.
    bool Inverse(geMatrix4& result, std::wstring* error = nullptr) const;

    // Sixteen doubles row by row, 128 bytes in one piece.
    void Serialize(CArchive& ar);

private:
    gePoint4 m_rows[4];
};
